// The container reader on containers a build wrote, as .qbk and behind executable images,
// and on damaged copies of them: every damage gives its own ContainerError.
#include <sys/stat.h>

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "build/BuildFixture.h"
#include "build/ContainerReader.h"
#include "model/Cipher.h"
#include "support/TempDir.h"

namespace quobel::test {
namespace {

// Counts the bytes read, to show that a header is found without reading the whole file.
class CountingFile : public MemoryRandomAccessFile {
  public:
    using MemoryRandomAccessFile::MemoryRandomAccessFile;
    void ReadAt(uint64_t offset, size_t n, char* buf) const override {
        bytesRead += n;
        MemoryRandomAccessFile::ReadAt(offset, n, buf);
    }
    mutable uint64_t bytesRead = 0;
};

// Counts the largest single read, to show that a member streams.
class CountingLargestFile : public MemoryRandomAccessFile {
  public:
    using MemoryRandomAccessFile::MemoryRandomAccessFile;
    void ReadAt(uint64_t offset, size_t n, char* buf) const override {
        largestRead = std::max<uint64_t>(largestRead, n);
        MemoryRandomAccessFile::ReadAt(offset, n, buf);
    }
    mutable uint64_t largestRead = 0;
};

// A file of any size that holds its first bytes and zeros after them (a sparse file), with
// the largest single read and the bytes read counted.
class SparseFile : public RandomAccessFile {
  public:
    SparseFile(std::string head, uint64_t size) : head_(std::move(head)), size_(size) {}
    uint64_t Size() const override { return size_; }
    void ReadAt(uint64_t offset, size_t n, char* buf) const override {
        if (offset > size_ || n > size_ - offset) throw ContainerError("beyond the end");
        bytesRead += n;
        largestRead = std::max<uint64_t>(largestRead, n);
        std::memset(buf, 0, n);
        if (offset < head_.size())
            std::memcpy(buf, head_.data() + offset, std::min<uint64_t>(n, head_.size() - offset));
    }
    mutable uint64_t bytesRead = 0;
    mutable uint64_t largestRead = 0;

  private:
    std::string head_;
    uint64_t size_;
};

void PutLe(std::string& s, size_t at, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A 64-bit little-endian ELF image of size bytes whose last section ends at its end; its
// body repeats the magic, as a reader's own code may.
std::string ElfImage(size_t size) {
    std::string img(size, '\0');
    for (size_t at = 1000; at + 7 < size - 200; at += 4096) img.replace(at, 7, kContainerMagic);
    img.replace(0, 4,
                "\x7f"
                "ELF");
    img[4] = 2;  // 64-bit
    img[5] = 1;  // little-endian
    const size_t shoff = 128;
    PutLe(img, 40, shoff, 8);
    PutLe(img, 52, 64, 2);                   // e_ehsize
    PutLe(img, 58, 64, 2);                   // e_shentsize
    PutLe(img, 60, 1, 2);                    // e_shnum
    PutLe(img, shoff + 4, 1, 4);             // SHT_PROGBITS
    PutLe(img, shoff + 24, 4096, 8);         // sh_offset
    PutLe(img, shoff + 32, size - 4096, 8);  // sh_size: up to the image's end
    return img;
}

// A PE image: one section ending at size - 100, then a signature up to size.
std::string PeImage(size_t size) {
    std::string img(size, '\0');
    img.replace(0, 2, "MZ");
    PutLe(img, 0x3C, 0x80, 4);
    img.replace(0x80, 4, std::string("PE\0\0", 4));
    PutLe(img, 0x80 + 6, 1, 2);     // one section
    PutLe(img, 0x80 + 20, 240, 2);  // optional header size (PE32+)
    const size_t opt = 0x80 + 24, sec = opt + 240;
    PutLe(img, opt, 0x20b, 2);
    PutLe(img, opt + 108, 16, 4);               // directories
    PutLe(img, opt + 112 + 32, size - 100, 4);  // security directory: file offset
    PutLe(img, opt + 112 + 36, 100, 4);
    PutLe(img, sec + 16, size - 100 - 1024, 4);  // SizeOfRawData
    PutLe(img, sec + 20, 1024, 4);               // PointerToRawData
    img.replace(2000, 7, kContainerMagic);
    return img;
}

class ContainerReaderTest : public BuildFixture {
  protected:
    void SetUp() override {
        fs.AddFile("C:\\Web\\index.htm", "<a href=\"b.htm\">b</a><img src=\"p.gif\">");
        fs.AddFile("C:\\Web\\b.htm", std::string(200000, 'b'));  // unpacks in several chunks
        fs.AddFile("C:\\Web\\p.gif", "GIF89a");
        ASSERT_EQ(RunBuild(), BuildResult::Finished);
        qbk = fs.ReadFile("C:\\out\\site.qbk");
    }

    static ContainerReader Open(std::string bytes) {
        return ContainerReader(std::make_shared<MemoryRandomAccessFile>(std::move(bytes)));
    }
    static std::string OpenError(std::string bytes) {
        try {
            Open(std::move(bytes));
        } catch (const ContainerError& e) {
            return e.what();
        }
        return "(opened)";
    }
    // The container with its table replaced by plain, scrambled and checksummed anew.
    std::string WithTable(const std::string& plain) const {
        ContainerReader r = Open(qbk);
        std::string table = ScrambleText(plain);
        std::string out = qbk.substr(0, r.TableOffset()) + table + ChecksumText(table);
        out.replace(kTotalSizeField, kNumberFieldWidth, ZeroPad(out.size(), kNumberFieldWidth));
        return out;
    }
    std::string PlainTable() const {
        ContainerReader r = Open(qbk);
        return UnscrambleText(
            std::string_view(qbk).substr(r.TableOffset(), r.TotalSize() - r.TableOffset() - 8));
    }

    std::string qbk;
};

TEST_F(ContainerReaderTest, ReadsEntriesSettingsAndMembersOfABuiltContainer) {
    ContainerReader r = Open(qbk);
    EXPECT_EQ(r.HeaderOffset(), 0u);
    EXPECT_EQ(r.TotalSize(), qbk.size());
    EXPECT_EQ(r.SettingsBlock(), ComposeSettingsBlock(settings));
    ASSERT_EQ(r.Entries().size(), 4u);
    EXPECT_EQ(r.Entry(2).name, "INDEX.HTM");
    EXPECT_EQ(r.Entry(2).checksum,
              ChecksumText(std::string_view(qbk).substr(r.Entry(2).offset, r.Entry(2).length)));
    EXPECT_EQ(r.ReadMember(2, 1000), "<a href=\"?3\">b</a><img src=\"?4\">");
    EXPECT_EQ(r.ReadMember(1, 1000), "");

    std::vector<size_t> chunks;
    std::string member;
    EXPECT_EQ(r.StreamMember(3, 200000,
                             [&](std::string_view piece) {
                                 chunks.push_back(piece.size());
                                 member.append(piece);
                             }),
              200000u);
    EXPECT_EQ(member, std::string(200000, 'b'));
    EXPECT_GT(chunks.size(), 1u);
    for (size_t c : chunks) EXPECT_LE(c, 65536u);

    // A limit below the member's size refuses it before anything is handed over.
    size_t handed = 0;
    try {
        r.StreamMember(3, 199999, [&](std::string_view piece) { handed += piece.size(); });
        ADD_FAILURE() << "no limit";
    } catch (const ContainerError& e) {
        EXPECT_STREQ(e.what(), "Entry 3 (B.HTM) unpacks to more than 199999 bytes");
    }
    EXPECT_EQ(handed, 0u);
    EXPECT_THROW(r.Entry(5), ContainerError);
    EXPECT_THROW(r.Entry(0), ContainerError);
}

// A member read as a consumer pulls it: in the pieces asked for, never past its size, and
// from the start again after Rewind.
TEST_F(ContainerReaderTest, AMemberStreamHandsOutWhatIsAskedFor) {
    ContainerReader r = Open(qbk);
    MemberStream m(r, 3, 200000);
    EXPECT_EQ(m.Size(), 200000u);
    std::string got;
    char buf[70000];
    for (size_t ask : {1u, 9999u, 70000u, 70000u, 70000u, 70000u}) {
        const size_t n = m.Read(buf, ask);
        EXPECT_EQ(n, std::min<size_t>(ask, 200000 - got.size()));
        got.append(buf, n);
    }
    EXPECT_EQ(got, std::string(200000, 'b'));
    EXPECT_EQ(m.Read(buf, sizeof buf), 0u);
    m.Rewind();
    EXPECT_EQ(m.Position(), 0u);
    EXPECT_EQ(m.Read(buf, 3), 3u);
    EXPECT_EQ(std::string(buf, 3), "bbb");
    EXPECT_THROW(MemberStream(r, 3, 199999), ContainerError);
    EXPECT_THROW(MemberStream(r, 9, 100), ContainerError);
}

TEST_F(ContainerReaderTest, FindsTheHeaderBehindAnExecutableWithoutReadingItWhole) {
    const size_t big = 4u << 20;
    struct Case {
        const char* what;
        std::string prefix;
        bool readsLittle;
    } cases[] = {
        {"ELF image repeating the magic", ElfImage(big), true},
        {"PE image with a signature", PeImage(big), true},
        {"unknown bytes repeating the magic", ElfImage(big).replace(0, 4, "JUNK"), false},
        {"magic right before the container", std::string(kContainerMagic) + "xx", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.prefix.size() >= 64 && c.readsLittle) {
            MemoryRandomAccessFile image(c.prefix);
            EXPECT_EQ(ExecutableImageEnd(image), c.prefix.size());
        }
        // Offsets in the container count from the executable's first byte.
        std::string exe = c.prefix + qbk;
        const uint64_t shift = c.prefix.size();
        ContainerReader plain = Open(qbk);
        std::string rows;
        auto cells = Split(PlainTable(), '|');
        for (size_t i = 0; i + 1 < cells.size(); i += 3)
            rows += std::to_string(std::stoull(cells[i]) + shift) + "|" + cells[i + 1] + "|" +
                    cells[i + 2] + "|";
        std::string scrambled = ScrambleText(rows);
        exe.replace(plain.TableOffset() + shift, std::string::npos,
                    scrambled + ChecksumText(scrambled));
        exe.replace(shift + kTableOffsetField, 2 * kNumberFieldWidth,
                    ZeroPad(plain.TableOffset() + shift, 10) + ZeroPad(exe.size(), 10));

        auto file = std::make_shared<CountingFile>(exe);
        ContainerReader r(file);
        EXPECT_EQ(r.HeaderOffset(), shift);
        EXPECT_EQ(r.ReadMember(4, 100), "GIF89a");
        if (c.readsLittle) {
            EXPECT_LT(file->bytesRead, 100000u);
        }
    }
}

// A member is unpacked from the file a piece at a time: its archive never stands in memory
// whole, however large the entry.
TEST_F(ContainerReaderTest, AMemberIsStreamedWithoutReadingItsArchiveWhole) {
    std::string noise(3u << 20, '\0');
    uint32_t x = 12345;
    for (char& c : noise) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    fs.AddFile("C:\\Web\\index.htm", "<img src=\"noise.gif\">");
    fs.AddFile("C:\\Web\\noise.gif", noise);
    ASSERT_EQ(RunBuild(), BuildResult::Finished);
    auto file = std::make_shared<CountingLargestFile>(fs.ReadFile("C:\\out\\site.qbk"));
    ContainerReader r(file);
    ASSERT_GT(r.Entry(3).length, noise.size());  // stored, not packed smaller
    file->largestRead = 0;
    std::string member;
    r.StreamMember(3, noise.size(), [&](std::string_view piece) { member.append(piece); });
    EXPECT_TRUE(member == noise);
    EXPECT_LE(file->largestRead, 1u << 20);
}

// An entry's archive holds exactly one file: none, or two, are refused.
TEST_F(ContainerReaderTest, AnArchiveOfNoneOrTwoFilesIsRefused) {
    TempDir dir;
    auto archive = [&](int members) {
        const std::string path = dir.path() + "/a" + std::to_string(members) + ".zip";
        int err = 0;
        zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        for (int i = 0; i < members; ++i) {
            static const char text[] = "member";
            zip_source_t* src = zip_source_buffer(z, text, sizeof text - 1, 0);
            zip_file_add(z, ("m" + std::to_string(i) + ".htm").c_str(), src, 0);
        }
        // An archive with no file at all is 22 bytes of its end record; libzip writes none.
        if (members == 0) {
            zip_discard(z);
            return std::string("PK\x05\x06") + std::string(18, '\0');
        }
        EXPECT_EQ(zip_close(z), 0);
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (int members : {0, 2, 3}) {
        SCOPED_TRACE(members);
        const std::string entry = archive(members);
        std::string rows = "402|X.HTM|" + ChecksumText(entry) + "|" +
                           std::to_string(402 + entry.size()) + "|STOP|00000000|";
        std::string table = ScrambleText(rows);
        std::string crafted = qbk.substr(0, 402) + entry + table + ChecksumText(table);
        crafted.replace(kTableOffsetField, 20,
                        ZeroPad(402 + entry.size(), 10) + ZeroPad(crafted.size(), 10));
        ContainerReader c = Open(crafted);
        try {
            c.ReadMember(1, 1000);
            ADD_FAILURE() << "read an archive of " << members;
        } catch (const ContainerError& e) {
            const std::string m = e.what();
            EXPECT_TRUE(m == "Entry 1 (X.HTM): the archive does not hold exactly one file" ||
                        m.rfind("Entry 1 (X.HTM) is not a readable ZIP archive", 0) == 0)
                << m;
        }
    }
}

TEST_F(ContainerReaderTest, DamageGivesAMessageNamingIt) {
    ContainerReader good = Open(qbk);
    const uint64_t table = good.TableOffset();
    std::string plain = PlainTable();
    auto flip = [&](size_t at) {
        std::string b = qbk;
        b[at] ^= 0x20;
        return b;
    };
    auto header = [&](size_t field, const std::string& value) {
        std::string b = qbk;
        b.replace(field, value.size(), value);
        return b;
    };
    std::string longCell = plain;
    longCell.replace(0, 3, std::string(25, '9'));  // "402" becomes 25 digits
    std::string noEnd = plain.substr(0, plain.rfind("STOP")) + "XXXX|00000000|";
    std::vector<std::string> cells = Split(plain, '|');
    cells[6] = cells[3];  // row 3 starts where row 2 does
    std::string backwards;
    for (size_t i = 0; i + 1 < cells.size(); ++i) backwards += cells[i] + "|";

    struct Case {
        const char* what;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"truncated", qbk.substr(0, qbk.size() - 10), "The file is truncated: the header gives"},
        {"too small", qbk.substr(0, 300), "The file is too small to be a container (300 bytes)"},
        {"no magic", flip(1), "No container header (\"*M2E*4A\") was found"},
        {"flipped settings byte", flip(100), "The header checksum does not match"},
        {"flipped header checksum", flip(400), "The header checksum does not match"},
        {"table offset not digits", header(kTableOffsetField, "00000x0000"),
         "The header's table offset \"00000x0000\" is not a number of 10 digits"},
        {"table offset beyond the file", header(kTableOffsetField, "9999999999"),
         "The table offset 9999999999 lies outside the container"},
        {"table offset inside the header", header(kTableOffsetField, "0000000100"),
         "The table offset 100 lies outside the container"},
        {"total size larger", header(kTotalSizeField, "9999999999"), "The file is truncated"},
        {"flipped table byte", flip(table + 3), "The file table checksum does not match"},
        {"25-digit offset cell", WithTable(longCell),
         "Row 1 of the file table: the offset \"999999999999999999999999...\" is not a number"},
        {"no end row", WithTable(noEnd), "The file table has no end row (\"STOP\")"},
        {"cut row", WithTable(plain.substr(0, plain.size() - 1)),
         "The file table is malformed: row 5 is incomplete"},
        {"offsets not rising", WithTable(backwards),
         "Row 3 of the file table: the offset " + cells[3] + " does not lie between"},
        {"first entry not after the header", WithTable("403" + plain.substr(3)),
         "Row 1 of the file table: the offset 403 is not right after the header (402)"},
        {"lower-case checksum", WithTable(plain.substr(0, 5) + "abcdef01" + plain.substr(13)),
         "Row 1 of the file table: the checksum \"abcdef01\" is not 8 hexadecimal digits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string message = OpenError(c.bytes);
        EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
        // The whole-file reader that the console commands use says the same.
        try {
            ReadContainer(c.bytes);
            ADD_FAILURE() << "ReadContainer accepted it";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

TEST_F(ContainerReaderTest, ADamagedEntryIsRefusedWhenItIsRead) {
    ContainerReader good = Open(qbk);
    std::string bytes = qbk;
    bytes[good.Entry(3).offset + 40] ^= 1;
    ContainerReader r = Open(bytes);  // the table and header are intact
    EXPECT_EQ(r.ReadMember(2, 1000), "<a href=\"?3\">b</a><img src=\"?4\">");
    for (auto read : {+[](ContainerReader& c) { c.VerifyEntry(3); },
                      +[](ContainerReader& c) { c.ReadMember(3, 1 << 20); }}) {
        try {
            read(r);
            ADD_FAILURE() << "read a damaged entry";
        } catch (const ContainerError& e) {
            EXPECT_STREQ(e.what(), "Entry 3 (B.HTM): the checksum does not match");
        }
    }
    EXPECT_THROW(ReadContainer(bytes), ContainerError);

    // An entry whose checksum holds but which is no ZIP archive.
    const std::string junk = "this is not a zip archive, just text of some length";
    std::string rows =
        "402||" + ChecksumText(junk) + "|" + std::to_string(402 + junk.size()) + "|STOP|00000000|";
    std::string table = ScrambleText(rows);
    std::string crafted = qbk.substr(0, 402) + junk + table + ChecksumText(table);
    crafted.replace(kTableOffsetField, 20,
                    ZeroPad(402 + junk.size(), 10) + ZeroPad(crafted.size(), 10));
    ContainerReader c = Open(crafted);
    ASSERT_EQ(c.Entries().size(), 1u);
    try {
        c.ReadMember(1, 1000);
        ADD_FAILURE() << "unpacked text";
    } catch (const ContainerError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Entry 1 is not a readable ZIP archive", 0), 0u)
            << e.what();
    }
}

// A crafted file costs memory and time in proportion to what is asked, never to what its
// headers claim: an ELF header claiming tables of 65,535 entries of 65,535 bytes in a sparse
// file of 5 GB, and a file of the magic repeated (every place a candidate header).
TEST(ContainerReaderBoundsTest, CraftedHeadersCostNoMoreThanTheirBytes) {
    for (const bool is64 : {true, false}) {
        SCOPED_TRACE(is64 ? "ELF64" : "ELF32");
        std::string head(64, '\0');
        head.replace(0, 4,
                     "\x7f"
                     "ELF");
        head[4] = is64 ? 2 : 1;
        head[5] = 1;
        PutLe(head, is64 ? 32 : 28, 64, is64 ? 8 : 4);  // program headers right after
        PutLe(head, is64 ? 40 : 32, 64, is64 ? 8 : 4);  // and the section headers there too
        PutLe(head, is64 ? 52 : 40, 64, 2);
        for (size_t field :
             {is64 ? 54u : 42u, is64 ? 56u : 44u, is64 ? 58u : 46u, is64 ? 60u : 48u})
            PutLe(head, field, 65535, 2);
        SparseFile file(head, 5ull << 30);
        EXPECT_EQ(ExecutableImageEnd(file), 64u + 65535ull * 65535ull);
        EXPECT_LE(file.largestRead, 64u);
        EXPECT_LE(file.bytesRead, 2u * 65535u * 64u + 64u);
    }

    // 8 MiB of the magic repeated: every candidate fails, each is looked at once, and the
    // file is read about once.
    std::string magic;
    while (magic.size() < (8u << 20)) magic += kContainerMagic;
    auto file = std::make_shared<CountingFile>(magic);
    try {
        ContainerReader r(file);
        ADD_FAILURE() << "opened";
    } catch (const ContainerError& e) {
        EXPECT_STREQ(e.what(), "The header checksum does not match");
    }
    EXPECT_LE(file->bytesRead, magic.size() + magic.size() / 100);
}

TEST(HostRandomAccessFileTest, ReadsRegularFilesAndRefusesEverythingElse) {
    TempDir dir;
    HostRandomAccessFile f(dir.Write("c.qbk", "0123456789"));
    EXPECT_EQ(f.Size(), 10u);
    EXPECT_EQ(f.Read(3, 4), "3456");
    EXPECT_THROW(f.Read(8, 3), ContainerError);

    ASSERT_EQ(::mkfifo((dir.path() + "/fifo").c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::string message;
    } cases[] = {
        {dir.path() + "/fifo", "This is not a regular file (a pipe or a device?)"},
        {"/dev/null", "This is not a regular file (a pipe or a device?)"},
        {dir.path(), "This is a folder, not a file"},
        {dir.path() + "/missing.qbk", "The file could not be opened: No such file or directory"},
    };
    for (const Case& c : cases) {
        try {
            HostRandomAccessFile bad(c.path);
            ADD_FAILURE() << c.path << " opened";
        } catch (const ContainerError& e) {
            EXPECT_EQ(e.what(), c.message) << c.path;
        }
    }
}

}  // namespace
}  // namespace quobel::test
