// Writing a web book: the reader page with the book's index, then the container.
#include "webreader/WebBook.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "build/Container.h"
#include "build/ContainerReader.h"
#include "model/Cipher.h"
#include "model/PresentationOptions.h"
#include "platform/FileSystem.h"
#include "webreader/WebReaderAssets.h"

namespace quobel {

namespace {

constexpr size_t kChunk = 1 << 20;
// Room to look past a chunk's end: a CR's next byte, an end tag split across two chunks.
constexpr size_t kOverlap = 16;

// The raw-text elements that can hold the container, in order of preference: the parser
// ends them only at their own end tag, and every engine fills them at the same speed as
// they arrive. PLAINTEXT never ends (it is slower in Chromium), so it is always possible.
constexpr std::array<std::string_view, 4> kDataElements = {"xmp", "noembed", "noframes",
                                                           "plaintext"};
// Every opening tag has this length, so that the choice does not move the container.
constexpr size_t kDataTagWidth = 40;

// The characters that windows-1252 gives bytes 0x80 to 0x9F in a browser's decoder.
constexpr std::array<uint16_t, 32> kWindows1252High = {
    0x20AC, 0x81,   0x201A, 0x192,  0x201E, 0x2026, 0x2020, 0x2021, 0x2C6,  0x2030, 0x160,
    0x2039, 0x152,  0x8D,   0x17D,  0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x2DC,  0x2122, 0x161,  0x203A, 0x153,  0x9D,   0x17E,  0x178};

std::string Hex4(unsigned v) {
    static const char* const digits = "0123456789abcdef";
    std::string s = "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) s += digits[(v >> shift) & 15];
    return s;
}

// A character for a JSON string inside a script element of an ASCII page: printable ASCII
// as it is, except what could end the script, start a markup or the container's magic.
void AppendJsonChar(std::string& out, unsigned codePoint) {
    if (codePoint >= 0x20 && codePoint < 0x7F && !std::strchr("\"\\<>&*", int(codePoint)))
        out += static_cast<char>(codePoint);
    else
        out += Hex4(codePoint);
}

// Bytes as a JSON string's content, each byte the character windows-1252 gives it (the
// page decodes the container's own bytes the same way and compares).
std::string JsonOfBytes(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + 16);
    for (unsigned char b : bytes)
        AppendJsonChar(out, (b >= 0x80 && b < 0xA0) ? kWindows1252High[b - 0x80] : b);
    return out;
}

// UTF-8 text as a JSON string's content.
std::string JsonOfUtf8(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        unsigned cp = c;
        size_t len = 1;
        if (c >= 0xF0)
            cp = c & 7, len = 4;
        else if (c >= 0xE0)
            cp = c & 15, len = 3;
        else if (c >= 0xC0)
            cp = c & 31, len = 2;
        for (size_t k = 1; k < len && i + k < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 63);
        i += len;
        if (cp > 0xFFFF) {
            cp -= 0x10000;
            AppendJsonChar(out, 0xD800 + (cp >> 10));
            AppendJsonChar(out, 0xDC00 + (cp & 0x3FF));
        } else {
            AppendJsonChar(out, cp);
        }
    }
    return out;
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Marks in found each data element whose end tag ("</name", any case) starts in bytes
// before limit.
void FindEndTags(std::string_view bytes, size_t limit, std::array<bool, 4>& found) {
    for (size_t at = bytes.find("</"); at != std::string_view::npos && at < limit;
         at = bytes.find("</", at + 1)) {
        for (size_t e = 0; e < kDataElements.size(); ++e) {
            std::string_view name = kDataElements[e];
            if (bytes.size() - at - 2 < name.size()) continue;
            bool same = true;
            for (size_t k = 0; k < name.size() && same; ++k)
                same = Lower(bytes[at + 2 + k]) == name[k];
            if (same) found[e] = true;
        }
    }
}

std::string Replace(std::string text, std::string_view marker, std::string_view with) {
    size_t at = text.find(marker);
    if (at == std::string::npos) throw std::logic_error("web reader template lacks a marker");
    return text.replace(at, marker.size(), with);
}

}  // namespace

void FindCarriageReturns(std::string_view bytes, uint64_t base, char next,
                         std::vector<uint64_t>& out) {
    for (const char* p = static_cast<const char*>(std::memchr(bytes.data(), '\r', bytes.size())); p;
         p = static_cast<const char*>(
             std::memchr(p + 1, '\r', bytes.size() - static_cast<size_t>(p + 1 - bytes.data())))) {
        const size_t at = static_cast<size_t>(p - bytes.data());
        const char after = at + 1 < bytes.size() ? bytes[at + 1] : next;
        out.push_back((base + at) * 2 + (after == '\n' ? 1 : 0));
    }
}

std::string EncodeCarriageReturns(const std::vector<uint64_t>& values, uint64_t previous) {
    static const char* const alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    out.reserve(values.size() * 2);
    for (uint64_t v : values) {
        uint64_t d = v - previous;
        previous = v;
        do {
            unsigned group = static_cast<unsigned>(d & 31);
            d >>= 5;
            out += alphabet[group | (d ? 32 : 0)];
        } while (d);
    }
    return out;
}

std::string WebReaderSwitchesJson() {
    std::string json = "{";
    for (const SwitchRule& r : SwitchRules()) {
        if (json.size() > 1) json += ",";
        json += "\"" + std::string(r.field) + "\":[\"" + r.onValue + "\"," +
                (r.onByDefault ? "true" : "false") + "]";
    }
    return json + "}";
}

std::string WebReaderTextsJson() {
    std::string json = "{";
    auto row = [&](const char* id, std::initializer_list<const char*> texts) {
        if (json.size() > 1) json += ",";
        json += "\"" + std::string(id) + "\":[";
        bool first = true;
        for (const char* t : texts) {
            if (!first) json += ",";
            first = false;
            json += "\"" + JsonOfUtf8(t) + "\"";
        }
        json += "]";
    };
#define QBK_READER_TEXT(id, ...) row(#id, {__VA_ARGS__});
#define QBK_READER_LANGUAGES(...) row("Languages", {__VA_ARGS__});
#include "resources/texts/ReaderTexts.inc"
#undef QBK_READER_TEXT
#undef QBK_READER_LANGUAGES
    return json + "}";
}

WebBookLayout WriteWebBook(const RandomAccessFile& source, OutputStream& out) {
    const ContainerReader reader(
        std::shared_ptr<const RandomAccessFile>(&source, [](const RandomAccessFile*) {}));
    const uint64_t base = reader.HeaderOffset();
    // From here on positions count from the container's first byte.
    const uint64_t tableAt = reader.TableOffset() - base;
    const std::vector<ContainerEntry>& entries = reader.Entries();

    // The header and the entries do not depend on where the container stands.
    std::vector<uint64_t> crs;
    std::array<bool, 4> endTags{};
    std::string chunk;
    for (uint64_t pos = 0; pos < tableAt; pos += kChunk) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(kChunk, tableAt - pos));
        const size_t extra = static_cast<size_t>(std::min<uint64_t>(kOverlap, tableAt - pos - n));
        chunk = source.Read(base + pos, n + extra);
        FindCarriageReturns(std::string_view(chunk).substr(0, n), pos, extra ? chunk[n] : '\0',
                            crs);
        FindEndTags(chunk, n, endTags);
    }
    // The entries' last bytes, to look for an end tag that the table completes.
    const std::string tail =
        source.Read(base + tableAt - std::min<uint64_t>(tableAt, kOverlap),
                    static_cast<size_t>(std::min<uint64_t>(tableAt, kOverlap)));
    const bool endsWithCr = !crs.empty() && crs.back() / 2 == tableAt - 1;

    std::string relativeTable;
    for (const ContainerEntry& e : entries)
        relativeTable += std::to_string(e.offset - base) + "|" + e.name + "|" + e.checksum + "|";
    relativeTable += std::to_string(tableAt) + "|" + std::string(kEndRowName) + "|" +
                     std::string(kEndRowChecksum) + "|";

    const std::string page =
        Replace(Replace(Replace(Replace(WebReaderHtml(), "/*QBK:STYLE*/", WebReaderCss()),
                                "/*QBK:SCRIPT*/", WebReaderJs()),
                        "/*QBK:TEXTS*/", WebReaderTextsJson()),
                "/*QBK:SWITCHES*/", WebReaderSwitchesJson());
    const size_t bookAt = page.find("/*QBK:BOOK*/");
    const size_t dataAt = page.find("<!--QBK:DATA-->");
    if (bookAt == std::string::npos || dataAt == std::string::npos || dataAt < bookAt)
        throw std::logic_error("web reader template lacks a marker");
    const std::string before = page.substr(0, bookAt);
    const std::string between = page.substr(bookAt + 12, dataAt - bookAt - 12);
    const std::string bookHead = "{\"v\":1,\"base\":\"";

    // A CR that ends the entries takes its LF flag from the table's first byte: it is listed
    // with the table's CRs.
    std::vector<uint64_t> tableCrs;
    if (endsWithCr) {
        tableCrs.push_back(crs.back());
        crs.pop_back();
    }
    const uint64_t last = crs.empty() ? 0 : crs.back();
    const std::string bookBody = "\",\"table\":\"" + JsonOfBytes(relativeTable) + "\",\"cr\":\"" +
                                 EncodeCarriageReturns(crs) + "\",\"tcr\":\"";
    crs = {};

    // The table's offsets count from the file's start, so its bytes (and their CRs) depend
    // on the length of the page, which holds their list: room is kept for the list and
    // doubled until it suffices.
    size_t room = 64 + relativeTable.size() / 16;
    for (;;) {
        const uint64_t prefix = before.size() + bookHead.size() + kNumberFieldWidth +
                                bookBody.size() + room + 3 + between.size() + kDataTagWidth;
        std::string table;
        for (const ContainerEntry& e : entries)
            table +=
                std::to_string(e.offset - base + prefix) + "|" + e.name + "|" + e.checksum + "|";
        table += std::to_string(tableAt + prefix) + "|" + std::string(kEndRowName) + "|" +
                 std::string(kEndRowChecksum) + "|";
        table = ScrambleText(table);
        table += ChecksumText(table);
        std::vector<uint64_t> listed(tableCrs.begin(), tableCrs.end());
        if (endsWithCr) listed[0] = (tableAt - 1) * 2 + (table[0] == '\n' ? 1 : 0);
        FindCarriageReturns(table, tableAt, '\0', listed);
        const std::string encoded = EncodeCarriageReturns(listed, last);
        if (encoded.size() > room) {
            room = encoded.size() * 2;
            continue;
        }
        std::array<bool, 4> tags = endTags;
        FindEndTags(tail + table, tail.size() + table.size(), tags);
        const size_t element =
            static_cast<size_t>(std::find(tags.begin(), tags.end() - 1, false) - tags.begin());
        std::string tag = "<" + std::string(kDataElements[element]) + " id=\"qbk-data\" hidden";
        tag += std::string(kDataTagWidth - 1 - tag.size(), ' ') + ">";

        const uint64_t total = prefix + tableAt + table.size();
        std::string head = before + bookHead + ZeroPad(prefix, kNumberFieldWidth) + bookBody +
                           encoded + "\"};" + std::string(room - encoded.size(), ' ') + between +
                           tag;
        if (head.size() != prefix) throw std::logic_error("web book prefix miscounted");
        out.Append(head);
        std::string header = source.Read(base, kHeaderSize);
        header.replace(
            kTableOffsetField, 2 * kNumberFieldWidth,
            ZeroPad(prefix + tableAt, kNumberFieldWidth) + ZeroPad(total, kNumberFieldWidth));
        out.Append(header);
        for (uint64_t pos = kHeaderSize; pos < tableAt; pos += kChunk) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(kChunk, tableAt - pos));
            out.Append(source.Read(base + pos, n));
        }
        out.Append(table);
        return {prefix, total, std::string(kDataElements[element])};
    }
}

}  // namespace quobel
