// A container as docs/container.md lays it out: header, one ZIP archive per entry, the
// scrambled file table, with zlib's Adler-32, CRC-32 and deflate.
#include "CraftedBook.h"

#include <zlib.h>

#include <QFile>
#include <stdexcept>

namespace qbkview::test {

namespace {

// One field of the settings block: the name CraftedSettings keys it by, its byte offset and width
// in the 367-byte block, and the value written when the caller gives none.
struct Field {
    const char* name;
    size_t pos, width;
    const char* value;
};

// The settings block's fields with a new project's values (flags as the block stores them).
const Field kFields[] = {
    {"BuildTag", 0, 4, "ABCD"},       {"StartEntry", 4, 2, "2"},
    {"OutputLanguage", 269, 2, "0"},  {"LanguageMenu", 271, 1, "0"},
    {"WindowMode", 272, 1, "0"},      {"WindowBorder", 273, 1, "0"},
    {"CloseButton", 274, 1, "1"},     {"WindowWidth", 275, 4, "750"},
    {"WindowHeight", 279, 4, "540"},  {"FixedBorder", 283, 1, "1"},
    {"MenuBar", 284, 1, "0"},         {"NavBar", 285, 1, "0"},
    {"StatusBar", 286, 1, "0"},       {"NoCopy", 287, 1, "0"},
    {"NoPrint", 288, 1, "0"},         {"NoSearch", 289, 1, "0"},
    {"FullTextSearch", 290, 1, "1"},  {"SearchTargetFrame", 291, 20, ""},
    {"NoExternalLinks", 311, 1, "0"}, {"NoKeyCombinations", 312, 1, "0"},
    {"NoSaveImage", 313, 1, "1"},     {"NoPrintScreen", 314, 1, "0"},
    {"StartPasswordOn", 315, 1, "0"}, {"StartPassword", 316, 20, ""},
    {"EndPasswordOn", 336, 1, "0"},   {"EndPassword", 337, 20, ""},
    {"ReservedFlag", 357, 1, "0"},    {"OpenWithoutAsking", 366, 1, "0"},
};

// Scrambles bytes with a 16-bit running key. Each output byte is the input byte XOR the key's high
// byte, and the key then advances from that output byte, so changing one byte changes every byte
// after it. The output is as long as the input, which WriteCraftedBook relies on for the total
// size.
std::string Scramble(const std::string& plain) {
    std::string out(plain.size(), '\0');
    uint16_t k = 7129;
    for (size_t i = 0; i < plain.size(); ++i) {
        const auto c = static_cast<uint8_t>(static_cast<uint8_t>(plain[i]) ^ (k >> 8));
        out[i] = static_cast<char>(c);
        k = static_cast<uint16_t>((k + c) * 46918u + 83181u);
    }
    return out;
}

// Adler-32 of the bytes as eight uppercase hex digits. adler32 takes a uInt length, so the bytes
// are fed in pieces of at most 1 GiB (1u << 30).
std::string Checksum(const std::string& bytes) {
    uLong a = adler32(0, nullptr, 0);
    for (size_t at = 0; at < bytes.size(); at += 1u << 30) {
        const size_t n = std::min<size_t>(bytes.size() - at, 1u << 30);
        a = adler32(a, reinterpret_cast<const Bytef*>(bytes.data() + at), static_cast<uInt>(n));
    }
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08lX", static_cast<unsigned long>(a));
    return hex;
}

// Appends v in little-endian order: Put16 writes the low two bytes and Put32 writes four, as the
// ZIP headers below store their numbers.
void Put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>((v >> 8) & 0xff);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xffff);
    Put16(s, v >> 16);
}

// The member deflated in pieces, so that a gigabyte of zeros never sits in memory.
std::string Deflate(const CraftedEntry& e, uint32_t& crc, uint64_t& size) {
    // A windowBits of -15 makes raw deflate with no zlib header or trailer, which is the form a
    // ZIP member stores. Level 9 and memLevel 9 are the strongest settings.
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string out;
    // One 1 MiB buffer of zeros serves as the input for every piece of a zeros member, so a member
    // of a gigabyte costs one MiB of input memory.
    const std::string zeros(1u << 20, '\0');
    crc = static_cast<uint32_t>(crc32(0, nullptr, 0));
    // When zeros is non-zero it sets the member's size and data is ignored. For example, 255u <<
    // 20 gives 267386880 bytes.
    size = e.zeros ? e.zeros : static_cast<uint64_t>(e.data.size());
    uint64_t left = size;
    char buffer[1 << 16];
    // The loop body runs at least once, so an empty member still gets its Z_FINISH call and a
    // valid empty stream. Each pass takes at most 1 MiB, and the CRC is updated over the
    // uncompressed bytes before they are deflated.
    do {
        const char* in = e.zeros ? zeros.data() : e.data.constData() + (size - left);
        const uInt n = static_cast<uInt>(std::min<uint64_t>(left, zeros.size()));
        crc = static_cast<uint32_t>(crc32(crc, reinterpret_cast<const Bytef*>(in), n));
        left -= n;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
        z.avail_in = n;
        // Only the last piece finishes the stream.
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int rc;
        // Output is drained while deflate fills the whole 64 KiB buffer, and on the last piece
        // until it reports Z_STREAM_END, so no pending output is left inside the stream.
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            rc = deflate(&z, flush);
            out.append(buffer, sizeof buffer - z.avail_out);
        } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    } while (left > 0);
    deflateEnd(&z);
    return out;
}

// Wraps one entry in a ZIP archive with a single member: local header, compressed data, one
// central directory header and the end record. The CRC and uncompressed size come from Deflate.
std::string ZipArchive(const CraftedEntry& e) {
    uint32_t crc = 0;
    uint64_t size = 0;
    std::string data = Deflate(e, crc, size);
    // The CRC and sizes were taken from the real member, so the headers still describe it. The
    // Adler-32 in the file table is later computed over these replaced bytes, so the container's
    // checksum matches.
    if (e.brokenDeflate) data = std::string(data.size() + 16, '\xff');  // an invalid block type
    const std::string name = "...hs4tda.";
    std::string zip;
    // Local file header: signature, version needed 2.0, no flags, method 8 (deflate), the time and
    // date fields, CRC, compressed and uncompressed sizes, name length, and no extra field.
    Put32(zip, 0x04034b50);
    Put16(zip, 20);
    Put16(zip, 0);
    Put16(zip, 8);
    Put16(zip, 0);
    Put16(zip, 0x21);
    Put32(zip, crc);
    Put32(zip, static_cast<uint32_t>(data.size()));
    Put32(zip, static_cast<uint32_t>(size));
    Put16(zip, static_cast<uint32_t>(name.size()));
    Put16(zip, 0);
    zip += name;
    zip += data;
    // The central directory's offset, which the end record needs.
    const size_t central = zip.size();
    // Central directory header: a "version made by" field, then the same fields as the local
    // header. The local header's offset is 0 because the member starts the archive.
    Put32(zip, 0x02014b50);
    Put16(zip, 20);
    Put16(zip, 20);
    Put16(zip, 0);
    Put16(zip, 8);
    Put16(zip, 0);
    Put16(zip, 0x21);
    Put32(zip, crc);
    Put32(zip, static_cast<uint32_t>(data.size()));
    Put32(zip, static_cast<uint32_t>(size));
    Put16(zip, static_cast<uint32_t>(name.size()));
    for (int i = 0; i < 4; ++i) Put16(zip, 0);  // extra, comment, disk, internal attributes
    Put32(zip, 0);                              // external attributes
    Put32(zip, 0);                              // the local header's offset
    zip += name;
    const size_t centralSize = zip.size() - central;
    // End of central directory: disk numbers 0, one entry on this disk and in all, then the
    // directory's size and offset, and no comment.
    Put32(zip, 0x06054b50);
    Put16(zip, 0);
    Put16(zip, 0);
    Put16(zip, 1);
    Put16(zip, 1);
    Put32(zip, static_cast<uint32_t>(centralSize));
    Put32(zip, static_cast<uint32_t>(central));
    Put16(zip, 0);
    return zip;
}

// Pads v with leading zeros to ten digits, e.g. 402 gives "0000000402", as the header's offset and
// size fields take.
std::string Padded(uint64_t v) {
    std::string s = std::to_string(v);
    return std::string(10 - s.size(), '0') + s;
}

}  // namespace

// The file holds a header, the archives back to back, then the scrambled file table and its
// checksum. The header is the marker, the table offset, the total size, the scrambled settings
// block and that block's checksum.
bool WriteCraftedBook(const QString& path, const std::vector<CraftedEntry>& entries,
                      const CraftedSettings& settings) {
    // The block starts as 367 spaces, and each field is written right-aligned in its width. A
    // value longer than the width keeps its left part. For example, WindowWidth "750" at offset
    // 275 with width 4 fills bytes 276 to 278 and leaves 275 a space.
    std::string block(367, ' ');
    for (const Field& f : kFields) {
        auto given = settings.find(f.name);
        std::string v = given != settings.end() ? given->second : f.value;
        if (v.size() > f.width) v.resize(f.width);
        block.replace(f.pos + f.width - v.size(), v.size(), v);
    }
    const std::string scrambledBlock = Scramble(block);

    // Slot one always holds an empty entry with an empty name, so the caller's entries are
    // numbered from 2.
    std::vector<std::string> archives{ZipArchive(CraftedEntry{})};  // the empty brand mark
    std::vector<std::string> names{""};
    for (const CraftedEntry& e : entries) {
        archives.push_back(ZipArchive(e));
        names.push_back(e.name);
    }
    std::string table;
    // The first archive begins at byte 402: the 7-byte marker plus two 10-digit numbers, the
    // 367-byte block and its 8-digit checksum (7 + 20 + 367 + 8).
    uint64_t offset = 402;
    for (size_t i = 0; i < archives.size(); ++i) {
        // Each table row gives the archive's start offset, its name and its Adler-32, each
        // followed by '|'.
        table += std::to_string(offset) + "|" + names[i] + "|" + Checksum(archives[i]) + "|";
        offset += archives[i].size();
    }
    const uint64_t tableOffset = offset;
    // The table ends with a STOP row whose offset is the table's own start and whose checksum
    // field is zeros.
    table += std::to_string(tableOffset) + "|STOP|00000000|";
    const std::string scrambledTable = Scramble(table);
    // The total size is the table's start, plus the scrambled table (as long as the plain one),
    // plus its 8-digit checksum.
    const uint64_t total = tableOffset + scrambledTable.size() + 8;

    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const std::string header =
        "*M2E*4A" + Padded(tableOffset) + Padded(total) + scrambledBlock + Checksum(scrambledBlock);
    // write is true only when every byte of s was written. The && chain below stops writing at the
    // first failure and returns false.
    auto write = [&](const std::string& s) {
        return f.write(s.data(), static_cast<qint64>(s.size())) == static_cast<qint64>(s.size());
    };
    bool ok = write(header);
    for (const std::string& a : archives) ok = ok && write(a);
    return ok && write(scrambledTable) && write(Checksum(scrambledTable));
}

}  // namespace qbkview::test
