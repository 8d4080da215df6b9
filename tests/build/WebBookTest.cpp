// The web book read back as a browser reads it: the file decoded as windows-1252, changed by
// the HTML parser (CR LF and a lone CR become LF, NUL becomes U+FFFD) and put back with the
// CR list and the file table that the page carries, the way the page's script does it. Also
// the raw-text element that holds the container, sources of every kind, and builds.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>

#include "build/BuildFixture.h"
#include "build/ContainerReader.h"
#include "model/Cipher.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "webreader/WebBook.h"

namespace quobel::test {
namespace {

using namespace std::literals;

constexpr uint64_t kMiB = 1 << 20;

class StringOutput : public OutputStream {
  public:
    uint64_t Size() override { return data.size(); }
    void Append(std::string_view bytes) override { data.append(bytes); }
    void WriteAt(uint64_t position, std::string_view bytes) override {
        if (data.size() < position + bytes.size()) data.resize(position + bytes.size());
        data.replace(position, bytes.size(), bytes);
    }
    void Close() override {}
    std::string data;
};

// ---- Crafted containers ---------------------------------------------------------------

uint32_t Crc32(std::string_view data) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : data) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

void AppendLe(std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A ZIP archive whose one member is stored, so that its bytes stand in the container as they
// are; the archive's comment becomes its last bytes.
std::string StoredZip(std::string_view member, std::string_view comment = "") {
    const std::string_view name = kMemberName;
    const uint32_t crc = Crc32(member), size = static_cast<uint32_t>(member.size());
    std::string zip;
    AppendLe(zip, 0x04034b50, 4);
    AppendLe(zip, 20, 2);    // version needed
    AppendLe(zip, 0, 2);     // flags
    AppendLe(zip, 0, 2);     // stored
    AppendLe(zip, 0, 2);     // time
    AppendLe(zip, 0x21, 2);  // 1980-01-01
    AppendLe(zip, crc, 4);
    AppendLe(zip, size, 4);
    AppendLe(zip, size, 4);
    AppendLe(zip, static_cast<uint32_t>(name.size()), 2);
    AppendLe(zip, 0, 2);
    zip += name;
    zip += member;
    const uint32_t directoryAt = static_cast<uint32_t>(zip.size());
    AppendLe(zip, 0x02014b50, 4);
    AppendLe(zip, 20, 2);  // made by
    AppendLe(zip, 20, 2);  // needed
    AppendLe(zip, 0, 2);
    AppendLe(zip, 0, 2);
    AppendLe(zip, 0, 2);
    AppendLe(zip, 0x21, 2);
    AppendLe(zip, crc, 4);
    AppendLe(zip, size, 4);
    AppendLe(zip, size, 4);
    AppendLe(zip, static_cast<uint32_t>(name.size()), 2);
    AppendLe(zip, 0, 2);  // extra
    AppendLe(zip, 0, 2);  // comment
    AppendLe(zip, 0, 2);  // disk
    AppendLe(zip, 0, 2);  // internal attributes
    AppendLe(zip, 0, 4);  // external attributes
    AppendLe(zip, 0, 4);  // local header
    zip += name;
    const uint32_t directorySize = static_cast<uint32_t>(zip.size()) - directoryAt;
    AppendLe(zip, 0x06054b50, 4);
    AppendLe(zip, 0, 2);
    AppendLe(zip, 0, 2);
    AppendLe(zip, 1, 2);
    AppendLe(zip, 1, 2);
    AppendLe(zip, directorySize, 4);
    AppendLe(zip, directoryAt, 4);
    AppendLe(zip, static_cast<uint32_t>(comment.size()), 2);
    zip += comment;
    return zip;
}

// Where a stored member's bytes begin inside its archive.
constexpr size_t kStoredDataAt = 30 + std::char_traits<char>::length(kMemberName);

std::string Deflated(std::string member) {
    std::string archive;
    PackOneMember(std::move(member), archive, {}, kMemberName, 1700000000);
    return archive;
}

struct Entry {
    std::string name;
    std::string archive;
};

// A container after prefix (the reader program of a stand-alone file); its offsets count
// from the first byte of prefix.
std::string ContainerOf(const std::vector<Entry>& entries, std::string_view prefix = "") {
    ProjectSettings s;
    ResetToNewProject(s, "C:\\", kEnglish);
    s.BuildTag = "WEBB";
    std::string file = std::string(prefix) + ComposeHeader(s);
    std::string plain;
    for (const Entry& e : entries) {
        plain += std::to_string(file.size()) + "|" + e.name + "|" + ChecksumText(e.archive) + "|";
        file += e.archive;
    }
    const uint64_t tableAt = file.size();
    plain += std::to_string(tableAt) + "|STOP|00000000|";
    const std::string table = ScrambleText(plain);
    file += table + ChecksumText(table);
    file.replace(prefix.size() + kTableOffsetField, 2 * kNumberFieldWidth,
                 ZeroPad(tableAt, kNumberFieldWidth) + ZeroPad(file.size(), kNumberFieldWidth));
    return file;
}

std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(random() & 0xFF);
    return s;
}

// Every byte value, then runs of CR, LF and NUL in every order the parser treats apart.
std::string LineBreakRuns() {
    std::string s;
    for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
    const std::string_view runs[] = {"\r\n"sv,          "\r"sv,       "\n"sv,
                                     "\n\r"sv,          "\r\r\n"sv,   "\r\r"sv,
                                     "\r\r\r"sv,        "\n\n"sv,     "\r\n\r\n"sv,
                                     "\n\r\n\r"sv,      "\0"sv,       "\0\0"sv,
                                     "\r\0"sv,          "\0\r"sv,     "\0\r\n"sv,
                                     "\r\0\n"sv,        "\r\n\0"sv,   "\xef\xbf\xbd"sv,
                                     "\x80\r\x9d"sv,    "\r\x81\n"sv, "\xff\r\n\xfe"sv,
                                     "\x0b\x0c\r\x85"sv};
    for (std::string_view run : runs) {
        s += 'x';
        s += run;
    }
    for (std::string_view run : runs) s += run;  // back to back
    return s;
}

// A brand-mark slot, a page of line-break runs that ends in a CR right before the next
// entry, a deflated member of random bytes, and a last entry ending in lastBytes.
std::vector<Entry> RunsEntries(std::string_view lastBytes) {
    return {{"", StoredZip("")},
            {"INDEX.HTM", StoredZip(LineBreakRuns(), "ends in a CR\r")},
            {"NOISE.BIN", Deflated(RandomBytes(100000, 1))},
            {"LAST.HTM", StoredZip("\r\n" + LineBreakRuns(), lastBytes)}};
}

// One large stored member; each (position, bytes) is put at that position counted from the
// container's first byte.
std::string LargeContainer(size_t size,
                           const std::vector<std::pair<uint64_t, std::string_view>>& put) {
    const std::string slot = StoredZip("");
    const size_t dataAt = kHeaderSize + slot.size() + kStoredDataAt;
    std::string member(size, 'a');
    for (const auto& [at, bytes] : put) member.replace(at - dataAt, bytes.size(), bytes);
    return ContainerOf({{"", slot}, {"BIG.HTM", StoredZip(member)}});
}

// ---- The page, and the browser's view of the file -------------------------------------

// Characters of JSON strings and of a browser's document text: UTF-16 code units.
using Text = std::u16string;

// The characters a browser's windows-1252 decoder gives bytes 0x80 to 0x9F.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The text of the data element as the parser builds it from the bytes after its tag.
Text ParsedText(std::string_view bytes) {
    Text out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b == '\r') {
            out += u'\n';
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else if (b == 0) {
            out += u'\uFFFD';
        } else {
            out += (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : static_cast<char16_t>(b);
        }
    }
    return out;
}

// The byte windows-1252 gives a character, or -1.
int Windows1252Byte(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c < 0x100)) return c;
    for (size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c) return static_cast<int>(0x80 + i);
    return -1;
}

// The byte the page's script takes a character of the document text for, or -1.
int ByteOf(char16_t c) {
    return c == u'\uFFFD' ? 0 : Windows1252Byte(c);
}

// The CR list as the page's script decodes cr + tcr.
struct CrList {
    std::vector<uint64_t> pos;
    std::vector<int> lf;
    std::vector<uint64_t> lfBefore{0};
};

CrList DecodeCrs(const Text& list) {
    static const std::string alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    CrList out;
    uint64_t v = 0, d = 0, scale = 1;
    for (char16_t c : list) {
        const size_t g = c < 128 ? alphabet.find(static_cast<char>(c)) : std::string::npos;
        if (g == std::string::npos) throw std::runtime_error("CR list holds a foreign character");
        d += (g & 31) * scale;
        scale *= 32;
        if (!(g & 32)) {
            v += d;
            out.pos.push_back(v / 2);
            out.lf.push_back(static_cast<int>(v % 2));
            out.lfBefore.push_back(out.lfBefore.back() + v % 2);
            d = 0;
            scale = 1;
        }
    }
    return out;
}

// The container's bytes [p0, p1) as the page's script reads them from the document text;
// nothing when the script would report the book damaged or cut short.
std::optional<std::string> BytesAsThePageReads(const Text& text, const CrList& crs, uint64_t p0,
                                               uint64_t p1) {
    auto crsBefore = [&](uint64_t p) {
        return static_cast<size_t>(std::lower_bound(crs.pos.begin(), crs.pos.end(), p) -
                                   crs.pos.begin());
    };
    auto textIndex = [&](uint64_t p) { return p - crs.lfBefore[crsBefore(p)]; };
    const uint64_t t0 = textIndex(p0), t1 = textIndex(p1);
    if (t1 > text.size() || t0 > t1) return std::nullopt;
    std::string out(p1 - p0, '\0');
    size_t o = 0, k = crsBefore(p0);
    for (uint64_t j = t0; j < t1 && o < out.size(); ++j) {
        const char16_t c = text[j];
        if (c == u'\n' && k < crs.pos.size() && crs.pos[k] == p0 + o) {
            out[o++] = '\r';
            if (crs.lf[k] && o < out.size()) out[o++] = '\n';
            ++k;
            continue;
        }
        const int v = ByteOf(c);
        if (v < 0) return std::nullopt;
        out[o++] = static_cast<char>(v);
    }
    if (o != out.size()) return std::nullopt;
    return out;
}

// QBK_BOOK's members: strings as UTF-16 code units, numbers as their digits.
std::map<std::string, Text> ParseBookObject(std::string_view json, size_t& end) {
    size_t at = 0;
    auto fail = [&](const char* what) {
        throw std::runtime_error(std::string("QBK_BOOK: ") + what + " at " + std::to_string(at));
    };
    auto expect = [&](char c) {
        if (at >= json.size() || json[at] != c) fail("unexpected character");
        ++at;
    };
    auto string = [&] {
        expect('"');
        Text s;
        while (at < json.size() && json[at] != '"') {
            const unsigned char c = static_cast<unsigned char>(json[at++]);
            if (c < 0x20 || c >= 0x7F) fail("a raw control or non-ASCII character");
            if (c != '\\') {
                s += c;
                continue;
            }
            if (at >= json.size()) fail("an unfinished escape");
            const char e = json[at++];
            const std::string_view simple = "\"\\/bfnrt", meant = "\"\\/\b\f\n\r\t";
            if (e == 'u') {
                if (at + 4 > json.size()) fail("a short \\u escape");
                s +=
                    static_cast<char16_t>(std::stoul(std::string(json.substr(at, 4)), nullptr, 16));
                at += 4;
            } else if (simple.find(e) != std::string_view::npos) {
                s += static_cast<char16_t>(meant[simple.find(e)]);
            } else {
                fail("an unknown escape");
            }
        }
        expect('"');
        return s;
    };
    std::map<std::string, Text> out;
    expect('{');
    while (true) {
        const Text key = string();
        expect(':');
        Text value;
        if (at < json.size() && json[at] == '"') {
            value = string();
        } else {
            while (at < json.size() && std::isdigit(static_cast<unsigned char>(json[at])))
                value += json[at++];
            if (value.empty()) fail("a value that is neither string nor number");
        }
        out[std::string(key.begin(), key.end())] = value;
        if (at < json.size() && json[at] == ',') {
            ++at;
            continue;
        }
        expect('}');
        end = at;
        return out;
    }
}

// Characters as the bytes windows-1252 gives them; one without a byte is shown as \uXXXX so
// that a comparison shows it.
std::string Windows1252Bytes(const Text& t) {
    std::string s;
    for (char16_t c : t) {
        if (const int b = Windows1252Byte(c); b >= 0) {
            s += static_cast<char>(b);
        } else {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(c));
            s += esc;
        }
    }
    return s;
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

ContainerReader Open(std::string_view bytes) {
    return ContainerReader(std::make_shared<MemoryRandomAccessFile>(bytes));
}

struct WebBookView {
    uint64_t base = 0;
    std::string element;
    std::map<std::string, Text> book;
};

// Everything a browser and the page's script rely on, checked on book against the container
// in source: the page, its index, the element that holds the container, the container's
// bytes after the parser's changes are undone, and the container itself.
void ExpectSoundWebBook(const std::string& book, std::string_view source,
                        WebBookView* seen = nullptr) {
    WebBookView local;
    WebBookView& view = seen ? *seen : local;
    const ContainerReader original = Open(source);
    const uint64_t sourceBase = original.HeaderOffset();
    const uint64_t tableAt = original.TableOffset() - sourceBase;  // from the container's start

    // The page's index.
    const std::string_view marker = "var QBK_BOOK = ";
    const size_t jsonAt = book.find(marker);
    ASSERT_NE(jsonAt, std::string::npos) << "the page carries no QBK_BOOK";
    size_t jsonLength = 0;
    view.book = ParseBookObject(std::string_view(book).substr(jsonAt + marker.size()), jsonLength);
    const std::string json = book.substr(jsonAt + marker.size(), jsonLength);
    EXPECT_EQ(Windows1252Bytes(view.book["v"]), "1");
    const std::string baseText = Windows1252Bytes(view.book["base"]);
    EXPECT_EQ(baseText.size(), 10u) << baseText;
    view.base = std::stoull(baseText);
    // The object ends its statement, and only blanks stand before the script's end tag.
    const size_t after = jsonAt + marker.size() + jsonLength;
    const size_t scriptEnd = book.find("</script>", after);
    ASSERT_NE(scriptEnd, std::string::npos);
    EXPECT_EQ(book[after], ';');
    EXPECT_EQ(book.substr(after + 1, scriptEnd - after - 1).find_first_not_of(' '),
              std::string::npos);
    EXPECT_EQ(json.find_first_of("<>&"), std::string::npos) << "markup in the script's data";

    // The container where base says, and nowhere earlier.
    const uint64_t base = view.base;
    EXPECT_EQ(book.find(kContainerMagic), base);
    ASSERT_LE(base + tableAt + kChecksumWidth, book.size());
    const std::string page = book.substr(0, base);
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_TRUE(std::all_of(page.begin(), page.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80;
    })) << "the page is not ASCII";
    EXPECT_EQ(page.find('\r'), std::string::npos);
    EXPECT_EQ(page.find('\0'), std::string::npos);
    // Browsers look for the character set in the first 1024 bytes only.
    EXPECT_LT(page.find("<meta charset=\"windows-1252\">"), 1024u);

    // The raw-text element, its opening tag 40 characters long, right before the container;
    // the container holds no end tag of it.
    const std::string tag = page.substr(page.size() - 40);
    view.element = tag.substr(1, tag.find(' ') - 1);
    EXPECT_EQ(tag.rfind("<" + view.element + " id=\"qbk-data\" hidden ", 0), 0u) << tag;
    EXPECT_EQ(tag.back(), '>');
    EXPECT_TRUE(view.element == "xmp" || view.element == "noembed" || view.element == "noframes" ||
                view.element == "plaintext")
        << view.element;
    const std::string container = book.substr(base);
    if (view.element != "plaintext") {
        EXPECT_EQ(Lower(container).find("</" + view.element), std::string::npos) << view.element;
    }

    // The header points into this file; the container's other bytes are the source's.
    EXPECT_EQ(container.substr(kTableOffsetField, kNumberFieldWidth),
              ZeroPad(base + tableAt, kNumberFieldWidth));
    EXPECT_EQ(container.substr(kTotalSizeField, kNumberFieldWidth),
              ZeroPad(book.size(), kNumberFieldWidth));
    EXPECT_TRUE(container.compare(kSettingsBlockField, tableAt - kSettingsBlockField, source,
                                  sourceBase + kSettingsBlockField,
                                  tableAt - kSettingsBlockField) == 0)
        << "the header or the entries differ from the source's";
    EXPECT_EQ(container.substr(0, kTableOffsetField), kContainerMagic);

    // What the parser makes of the container, undone with the page's CR list.
    const Text text = ParsedText(container);
    const CrList crs = DecodeCrs(view.book["cr"] + view.book["tcr"]);
    const uint64_t total = text.size() + crs.lfBefore.back();
    EXPECT_EQ(total, container.size()) << "the container's length as the page works it out";
    const std::optional<std::string> whole = BytesAsThePageReads(text, crs, 0, total);
    ASSERT_TRUE(whole.has_value()) << "the page reports the book damaged";
    EXPECT_TRUE(*whole == container) << "the bytes read back differ from the container";
    for (size_t n = 1; n <= original.Entries().size(); ++n) {
        const ContainerEntry& e = original.Entry(n);
        const uint64_t from = e.offset - sourceBase;
        const std::optional<std::string> bytes =
            BytesAsThePageReads(text, crs, from, from + e.length);
        EXPECT_TRUE(bytes && *bytes == container.substr(from, e.length)) << "entry " << n;
    }

    // The index's table: the container's own rows, offsets from the container's start, each
    // byte as its windows-1252 character.
    const std::string plain = UnscrambleText(
        std::string_view(container).substr(tableAt, container.size() - tableAt - kChecksumWidth));
    std::string relative;
    const std::vector<std::string> cells = Split(plain, '|');
    for (size_t i = 0; i + 2 < cells.size(); i += 3)
        relative += std::to_string(std::stoull(cells[i]) - base) + "|" + cells[i + 1] + "|" +
                    cells[i + 2] + "|";
    EXPECT_EQ(Windows1252Bytes(view.book["table"]), relative);

    // The container reader finds the same book in the web book.
    const ContainerReader reader = Open(book);
    EXPECT_EQ(reader.HeaderOffset(), base);
    EXPECT_EQ(reader.TableOffset(), base + tableAt);
    EXPECT_EQ(reader.SettingsBlock(), original.SettingsBlock());
    EXPECT_EQ(reader.Entries().size(), original.Entries().size());
    for (size_t n = 1; n <= std::min(reader.Entries().size(), original.Entries().size()); ++n) {
        EXPECT_EQ(reader.Entry(n).name, original.Entry(n).name) << "entry " << n;
        EXPECT_EQ(reader.Entry(n).checksum, original.Entry(n).checksum) << "entry " << n;
        EXPECT_EQ(reader.Entry(n).offset - base, original.Entry(n).offset - sourceBase);
        EXPECT_TRUE(reader.ReadMember(n, 64 * kMiB) == original.ReadMember(n, 64 * kMiB))
            << "member of entry " << n;
    }
}

std::string Convert(std::string_view source, WebBookLayout* layout = nullptr) {
    MemoryRandomAccessFile file(source);
    StringOutput out;
    WebBookLayout l = WriteWebBook(file, out);
    if (layout) *layout = l;
    EXPECT_EQ(l.size, out.data.size());
    return out.data;
}

// ---- Tests ---------------------------------------------------------------------------

TEST(WebBookTest, TheParsersChangesAreUndoneWithThePagesCrList) {
    const struct {
        const char* what;
        std::string container;
    } cases[] = {
        {"last entry ends in a CR", ContainerOf(RunsEntries("comment\r"))},
        {"last entry ends in CR LF", ContainerOf(RunsEntries("comment\r\n"))},
        {"last entry ends in CR CR", ContainerOf(RunsEntries("\r\r"))},
        {"last entry ends in NUL CR", ContainerOf(RunsEntries("\0\r"sv))},
        {"names the page must escape",
         ContainerOf({{"", StoredZip("")},
                      {"A\"B\\C<D>&E*F.HTM", StoredZip("<p>")},
                      {"*M2E*4A", StoredZip("\r")},
                      {"</SCRIPT><!--\r\n.HTM", StoredZip("\n")},
                      {"\xE4\xF6\xFC\xA0\xFF.GIF", StoredZip("\0"sv)}})},
        // Pairs and runs where a writer that reads its source a mebibyte at a time splits it.
        {"runs across mebibyte boundaries",
         LargeContainer(2 * kMiB + 5000, {{kMiB - 1, "\r\n"},
                                          {2 * kMiB - 1, "\r\0"sv},
                                          {2 * kMiB + 7, "\r"},
                                          {2 * kMiB + 15, "\r\r\n"},
                                          {2 * kMiB + 31, "\n\r"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WebBookLayout layout;
        const std::string book = Convert(c.container, &layout);
        WebBookView view;
        ExpectSoundWebBook(book, c.container, &view);
        EXPECT_EQ(layout.containerOffset, view.base);
        EXPECT_EQ(layout.size, book.size());
        EXPECT_EQ(layout.dataElement, "xmp");
        EXPECT_EQ(view.element, "xmp");
    }
}

TEST(WebBookTest, TheDataElementIsOneWhoseEndTagTheContainerLacks) {
    const std::string slot = StoredZip("");
    auto container = [&](std::vector<std::string> members, std::string_view lastBytes = "") {
        std::vector<Entry> entries = {{"", slot}};
        for (size_t i = 0; i < members.size(); ++i)
            entries.push_back({"P" + std::to_string(i) + ".HTM",
                               StoredZip(members[i], i + 1 == members.size() ? lastBytes : "")});
        return ContainerOf(entries);
    };
    const struct {
        const char* what;
        std::string container;
        const char* element;
    } cases[] = {
        {"no end tag",
         container({"<xmp></ xmp></xm p><noembed></noembe></noframe><plaintext>", "</x"}), "xmp"},
        {"</xmp>", container({"a</xmp>b"}), "noembed"},
        {"</XmP in capitals", container({"<p>", "</XmP "}), "noembed"},
        {"</noembed only", container({"</noembed></NOFRAMES>"}), "xmp"},
        {"</xmp and </noframes", container({"</xmp>", "</noframes>"}), "noembed"},
        {"</xmp and </noembed", container({"</xmp>", "</NoEmBeD>"}), "noframes"},
        {"all three", container({"</XMP></noembed>", "</noFrames>"}), "plaintext"},
        {"</xmp as the last bytes before the table", container({"<p>"}, "</xmp"), "noembed"},
        {"</xmp across a mebibyte boundary", LargeContainer(kMiB + 100, {{kMiB - 3, "</xMp"}}),
         "noembed"},
        {"</noembed across a mebibyte boundary",
         LargeContainer(kMiB + 100, {{kMiB - 8, "</noembed"}, {kMiB + 40, "</xmp"}}), "noframes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WebBookLayout layout;
        const std::string book = Convert(c.container, &layout);
        EXPECT_EQ(layout.dataElement, c.element);
        WebBookView view;
        ExpectSoundWebBook(book, c.container, &view);
        EXPECT_EQ(view.element, c.element);
    }
}

// Names with bytes in every range reach the index as their windows-1252 characters; file
// names in UTF-8 hold bytes 0x80-0x9F, which windows-1252 gives characters above 0xFF.
TEST(WebBookTest, TheIndexCarriesNamesAsTheirWindows1252Characters) {
    const struct {
        const char* what;
        std::string name;
    } cases[] = {
        {"ASCII", "INDEX.HTM"},
        {"Latin-1 range", "\xC4RGER.HTM"},
        {"windows-1252 euro sign", "\x80.HTM"},
        {"UTF-8 file name (CYRILLIC SMALL LETTER ER)", "\xD1\x80.HTM"},
        {"UTF-8 file name (EURO SIGN)", "\xE2\x82\xAC.GIF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string container =
            ContainerOf({{"", StoredZip("")}, {c.name, StoredZip("<p>")}});
        const std::string book = Convert(container);
        ExpectSoundWebBook(book, container);
    }
}

TEST(WebBookTest, AWebBookOfAWebBookOrOfAStandAloneFileIsSoundAgain) {
    const std::string qbk = ContainerOf(RunsEntries("\r"));
    const std::string first = Convert(qbk);
    WebBookLayout layout;
    const std::string second = Convert(first, &layout);
    ExpectSoundWebBook(second, first);
    EXPECT_TRUE(second == first) << "the container stands where it stood, so nothing changes";
    EXPECT_EQ(layout.dataElement, "xmp");

    // A program before the container, whose bytes hold CRs and an end tag: none of them
    // reaches the web book.
    std::string program =
        "\x7f"
        "ELF" +
        RandomBytes(20000, 2);
    const std::string_view noise = "\r\n</xmp>\r\0\r\r"sv;
    program.replace(5000, noise.size(), noise);
    const std::string exe = ContainerOf(RunsEntries("\r\n"), program);
    ASSERT_EQ(Open(exe).HeaderOffset(), program.size());
    const std::string book = Convert(exe, &layout);
    WebBookView view;
    ExpectSoundWebBook(book, exe, &view);
    EXPECT_EQ(view.element, "xmp");
    EXPECT_EQ(book.size() - view.base, exe.size() - program.size());
    EXPECT_TRUE(Convert(ContainerOf(RunsEntries("\r\n"))) == book)
        << "the same container makes the same web book";
}

TEST(WebBookTest, ASourceThatIsNoSoundContainerThrowsAndWritesNothing) {
    const std::string qbk = ContainerOf(RunsEntries("\r"));
    std::string wrongTable = qbk;
    wrongTable[qbk.size() - 9] ^= 1;
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"random bytes", RandomBytes(50000, 3)},
        {"the magic and nothing else", "*M2E*4A" + std::string(500, ' ')},
        {"header only", qbk.substr(0, kHeaderSize)},
        {"cut in an entry", qbk.substr(0, qbk.size() / 2)},
        {"last byte missing", qbk.substr(0, qbk.size() - 1)},
        {"a byte appended", qbk + "x"},
        {"table damaged", wrongTable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryRandomAccessFile file(c.bytes);
        StringOutput out;
        EXPECT_THROW(WriteWebBook(file, out), ContainerError);
        EXPECT_EQ(out.data.size(), 0u);
    }
}

// ---- Builds ---------------------------------------------------------------------------

class WebBookBuildTest : public BuildFixture {
  protected:
    void SetUp() override {
        context.sourceDateEpoch = 1700000000;  // the same member times in every build
        fs.AddFile("C:\\Web\\index.htm",
                   "<html>\r\n<a href=\"b.htm\">b</a>\r\r<img src=\"p.gif\">\n</XMP>\r\n");
        fs.AddFile("C:\\Web\\b.htm", "<p>b</p></noembed>\r\n<a href=\"index.htm\">back</a>");
        fs.AddFile("C:\\Web\\p.gif", "GIF89a" + RandomBytes(30000, 4));
    }
    std::string BuildAs(const char* type, const std::string& output) {
        settings.OutputType = type;
        settings.OutputFile = output;
        host = RecordingHost();
        EXPECT_EQ(RunBuild(), BuildResult::Finished) << type;
        return fs.FileExists(output) ? fs.ReadFile(output) : "";
    }
};

TEST_F(WebBookBuildTest, OutputTypeTwoWritesTheWebBookOfTheContainer) {
    const std::string qbk = BuildAs("1", "C:\\out\\site.qbk");
    const std::vector<ZipMember> containerMembers = Members("C:\\out\\site.qbk");
    const std::vector<std::string> names = Names();
    const std::string book = BuildAs("2", "C:\\out\\site.html");
    ASSERT_FALSE(book.empty());
    EXPECT_EQ(book.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_EQ(build->OutputSize(), book.size());
    EXPECT_EQ(host.sizes.back(), OutputSizeText(book.size()));
    const std::vector<ZipMember> bookMembers = Members("C:\\out\\site.html");
    EXPECT_EQ(Names(), names);
    ASSERT_EQ(bookMembers.size(), containerMembers.size());
    for (size_t i = 0; i < bookMembers.size(); ++i)
        EXPECT_TRUE(bookMembers[i].data == containerMembers[i].data) << "entry " << i + 1;
    EXPECT_TRUE(book == Convert(qbk)) << "not the web book of the same build's container";
    ExpectSoundWebBook(book, qbk);
    std::vector<std::string> files = FilesIn("C:\\OUT");
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"C:\\out\\site.html", "C:\\out\\site.qbk"}));
}

TEST_F(WebBookBuildTest, ACancelledOrFailedWebBookBuildLeavesOnlyTheEarlierOutput) {
    const std::string qbk = BuildAs("1", "C:\\out\\site.qbk");
    const std::string book = BuildAs("2", "C:\\out\\site.html");
    const long pumps = host.pumps;
    ASSERT_GT(pumps, 2);
    fs.DeleteFile("C:\\out\\site.qbk");
    auto expectEarlierOnly = [&](const std::string& where) {
        EXPECT_TRUE(fs.ReadFile("C:\\out\\site.html") == "earlier output") << where;
        EXPECT_EQ(FilesIn("C:\\OUT"), std::vector<std::string>{"C:\\out\\site.html"}) << where;
    };

    for (long at = 1; at <= pumps; ++at) {
        const std::string where = "cancelled at pump " + std::to_string(at);
        fs.AddFile("C:\\out\\site.html", "earlier output");
        host = RecordingHost();
        host.onPump = [&](long n) {
            if (n == at) build->RequestCancel();
        };
        EXPECT_EQ(RunBuild(), BuildResult::Cancelled) << where;
        expectEarlierOnly(where);
    }

    // The bytes a container build writes (its header is written again at the end), found as
    // the smallest budget it finishes with; each budget below then runs out while the web
    // book is written: in the page, in the header, in the entries and in the table.
    settings.OutputType = "1";
    settings.OutputFile = "C:\\out\\probe.qbk";
    auto finishesWith = [&](uint64_t budget) {
        host = RecordingHost();
        messages.calls.clear();
        fs.FailWritesAfter(budget, kDiskFull);
        const bool finished = RunBuild() == BuildResult::Finished;
        fs.FailWritesAfter(0, 0);
        fs.DeleteFile("C:\\out\\probe.qbk");
        return finished;
    };
    uint64_t lo = qbk.size() - 1, hi = qbk.size() + 4 * kHeaderSize;
    ASSERT_FALSE(finishesWith(lo));
    ASSERT_TRUE(finishesWith(hi));
    while (hi - lo > 1) {
        const uint64_t mid = lo + (hi - lo) / 2;
        (finishesWith(mid) ? hi : lo) = mid;
    }
    const uint64_t containerWrites = hi;
    settings.OutputType = "2";
    settings.OutputFile = "C:\\out\\site.html";
    const uint64_t base = Open(book).HeaderOffset();
    for (uint64_t into : {uint64_t{0}, base / 2, base + 100, base + kHeaderSize + 1000,
                          uint64_t{book.size() - 1}}) {
        const std::string where = "disk full " + std::to_string(into) + " bytes into the web book";
        messages.calls.clear();
        host = RecordingHost();
        fs.AddFile("C:\\out\\site.html", "earlier output");
        fs.FailWritesAfter(containerWrites + into, kDiskFull);
        EXPECT_EQ(RunBuild(), BuildResult::Failed) << where;
        fs.FailWritesAfter(0, 0);
        ASSERT_EQ(messages.calls.size(), 1u) << where;
        EXPECT_EQ(messages.calls[0].text,
                  "The output file could not be created.\r\n\r\nThere is not enough space on the "
                  "disk.")
            << where;
        expectEarlierOnly(where);
    }
}

}  // namespace
}  // namespace quobel::test
