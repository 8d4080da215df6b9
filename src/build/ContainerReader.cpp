// The container reader: header search, verification of every offset and checksum, and
// entries unpacked on demand with libzip.
#include "build/ContainerReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "model/Cipher.h"

namespace quobel {

namespace {

// Files are read in pieces of this size (1 MiB) both when the constructor searches for a header
// and when VerifyEntry sums an entry, so memory stays at one piece plus a header.
constexpr size_t kChunk = 1 << 20;
// A decimal cell longer than this cannot be an offset in any file (and would overflow).
constexpr size_t kMaxOffsetDigits = 19;

std::string Num(uint64_t n) {
    return std::to_string(n);
}

// A cell shown in a message: cut short and without control characters.
std::string Shown(std::string_view cell) {
    std::string out;
    for (char c : cell.substr(0, 24)) out += (static_cast<unsigned char>(c) < 32) ? '?' : c;
    if (cell.size() > 24) out += "...";
    return "\"" + out + "\"";
}

// True only for exactly kChecksumWidth characters, each a digit or an uppercase A to F; lowercase
// hex is rejected.
bool IsUpperHex(std::string_view s) {
    return s.size() == kChecksumWidth && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
           });
}

// Digits only, 1 to maxDigits of them; nothing else gives a value.
bool ParseNumber(std::string_view s, size_t maxDigits, uint64_t& value) {
    // With maxDigits at 19 the largest value, 9,999,999,999,999,999,999, stays below 2^64, so the
    // accumulation cannot wrap; on failure value may hold a partial result.
    if (s.empty() || s.size() > maxDigits) return false;
    value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
}

// Little-endian: the last byte is the most significant, so bytes 0x34 0x12 give 0x1234.
uint64_t Le(const unsigned char* p, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
// Big-endian: the first byte is the most significant, so bytes 0x12 0x34 give 0x1234.
uint64_t Be(const unsigned char* p, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

// Adds an extent [offset, offset + length) to the image end when it lies inside the file.
void Extend(uint64_t& end, uint64_t offset, uint64_t length, uint64_t fileSize) {
    // Comparing length with fileSize - offset avoids computing offset + length, which could wrap;
    // an extent reaching past the file is ignored rather than clamped.
    if (offset > fileSize || length > fileSize - offset) return;
    end = std::max(end, offset + length);
}

// h holds the first 64 bytes; byte 4 is the ELF class (1 for 32-bit, 2 for 64-bit) and byte 5 the
// byte order (1 little, 2 big); any other value gives 0.
uint64_t ElfImageEnd(const RandomAccessFile& file, const unsigned char* h) {
    const uint64_t size = file.Size();
    const bool is64 = h[4] == 2;
    if ((h[4] != 1 && h[4] != 2) || (h[5] != 1 && h[5] != 2)) return 0;
    auto get = [&](const unsigned char* p, int bytes) {
        return h[5] == 1 ? Le(p, bytes) : Be(p, bytes);
    };
    const int w = is64 ? 8 : 4;
    // e_phoff and e_shoff sit at different positions and have different widths in the 32-bit and
    // 64-bit headers, hence the paired offsets and w.
    const uint64_t phoff = get(h + (is64 ? 32 : 28), w);
    const uint64_t shoff = get(h + (is64 ? 40 : 32), w);
    const uint64_t ehsize = get(h + (is64 ? 52 : 40), 2);
    const uint64_t phentsize = get(h + (is64 ? 54 : 42), 2), phnum = get(h + (is64 ? 56 : 44), 2);
    const uint64_t shentsize = get(h + (is64 ? 58 : 46), 2), shnum = get(h + (is64 ? 60 : 48), 2);
    uint64_t end = 0;
    Extend(end, 0, ehsize, size);
    // Entry size and count are 16-bit fields, so their product is below 2^32 and cannot overflow.
    Extend(end, phoff, phentsize * phnum, size);
    Extend(end, shoff, shentsize * shnum, size);
    const uint64_t phMin = is64 ? 56 : 32, shMin = is64 ? 64 : 40;
    // Of each table entry only its first phMin or shMin bytes are used, and only those are
    // read, one entry at a time: a table of 65,535 entries of 65,535 bytes each (a sparse
    // file of gigabytes) costs at most 65,535 small reads, not gigabytes of memory.
    if (phnum && phentsize >= phMin && phoff <= size && phentsize * phnum <= size - phoff) {
        for (uint64_t i = 0; i < phnum; ++i) {
            // p_offset and p_filesz give the segment's extent in the file; p_memsz is not used, so
            // memory-only space adds nothing.
            const std::string entry = file.Read(phoff + i * phentsize, phMin);
            const auto* p = reinterpret_cast<const unsigned char*>(entry.data());
            Extend(end, get(p + (is64 ? 8 : 4), w), get(p + (is64 ? 32 : 16), w), size);
        }
    }
    if (shnum && shentsize >= shMin && shoff <= size && shentsize * shnum <= size - shoff) {
        for (uint64_t i = 0; i < shnum; ++i) {
            const std::string entry = file.Read(shoff + i * shentsize, shMin);
            const auto* p = reinterpret_cast<const unsigned char*>(entry.data());
            // sh_type is at byte 4 in both classes; sh_offset and sh_size follow at 24/32 (64-bit)
            // or 16/20 (32-bit).
            const uint64_t type = get(p + 4, 4);
            if (type == 8) continue;  // SHT_NOBITS occupies no bytes in the file
            Extend(end, get(p + (is64 ? 24 : 16), w), get(p + (is64 ? 32 : 20), w), size);
        }
    }
    return end;
}

uint64_t PeImageEnd(const RandomAccessFile& file, const unsigned char* h) {
    const uint64_t size = file.Size();
    // e_lfanew, the offset of the PE signature, is stored at 0x3C in the 64-byte DOS header.
    const uint64_t pe = Le(h + 0x3C, 4);
    // 24 bytes are needed: the 4-byte "PE\0\0" signature and the 20-byte COFF header.
    if (pe > size || size - pe < 24) return 0;
    std::string coff = file.Read(pe, 24);
    const auto* c = reinterpret_cast<const unsigned char*>(coff.data());
    if (std::memcmp(c, "PE\0\0", 4) != 0) return 0;
    // NumberOfSections and SizeOfOptionalHeader; the section table starts right after the optional
    // header.
    const uint64_t sections = Le(c + 6, 2), optSize = Le(c + 20, 2);
    const uint64_t optAt = pe + 24, secAt = optAt + optSize;
    uint64_t end = 0;
    // Each section header is 40 bytes; when the table does not fit inside the file, end stays 0
    // and the file is not taken as an executable.
    Extend(end, secAt, sections * 40, size);
    if (end == 0) return 0;
    std::string table = file.Read(secAt, static_cast<size_t>(sections * 40));
    for (uint64_t i = 0; i < sections; ++i) {
        const auto* s = reinterpret_cast<const unsigned char*>(table.data() + i * 40);
        // PointerToRawData (byte 20) and SizeOfRawData (byte 16) give each section's bytes in the
        // file.
        Extend(end, Le(s + 20, 4), Le(s + 16, 4), size);
    }
    // An Authenticode signature lies after the sections; its directory gives a file offset.
    if (optSize >= 2) {
        std::string opt = file.Read(optAt, static_cast<size_t>(optSize));
        const auto* o = reinterpret_cast<const unsigned char*>(opt.data());
        const uint64_t magic = Le(o, 2);
        // The data directories start at 112 in a PE32+ optional header (magic 0x20b) and at 96 in
        // a PE32 one (0x10b); any other magic skips the signature.
        const uint64_t dirs = magic == 0x20b ? 112 : magic == 0x10b ? 96 : 0;
        // NumberOfRvaAndSizes sits just before the directories and must reach 5; directory 4, the
        // certificate table, gives a file offset rather than an RVA, and the optSize test keeps
        // all five entries inside opt.
        if (dirs && optSize >= dirs + 5 * 8 && Le(o + dirs - 4, 4) >= 5)
            Extend(end, Le(o + dirs + 4 * 8, 4), Le(o + dirs + 4 * 8 + 4, 4), size);
    }
    return end;
}

}  // namespace

uint64_t ExecutableImageEnd(const RandomAccessFile& file) {
    // 64 bytes covers both the ELF64 header and the DOS header, the largest fixed header either
    // parser reads from h.
    if (file.Size() < 64) return 0;
    std::string head = file.Read(0, 64);
    const auto* h = reinterpret_cast<const unsigned char*>(head.data());
    // The literal is split so that "\x7f" stays one byte; written as "\x7fELF", the escape would
    // also swallow the hex digit E.
    if (std::memcmp(h,
                    "\x7f"
                    "ELF",
                    4) == 0)
        return ElfImageEnd(file, h);
    if (h[0] == 'M' && h[1] == 'Z') return PeImageEnd(file, h);
    return 0;
}

ContainerReader::ContainerReader(std::shared_ptr<const RandomAccessFile> file)
    : file_(std::move(file)) {
    size_ = file_->Size();
    // Anything smaller cannot hold a header plus the file table's trailing checksum.
    if (size_ < kHeaderSize + kChecksumWidth)
        throw ContainerError("The file is too small to be a container (" + Num(size_) + " bytes)");

    // The problem of the most plausible candidate is reported: the first one, unless a later
    // one's header checksum held.
    std::string problem =
        "No container header (\"" + std::string(kContainerMagic) + "\") was found";
    bool haveProblem = false, problemChecksumHeld = false;
    // The search keeps nothing per candidate: the places tried first (the start and the end
    // of an executable image) are skipped when the scan reaches them, and a candidate's
    // header is taken from the chunk in hand. A file made of the magic repeated costs time
    // in proportion to its size and no memory beyond a chunk.
    const uint64_t imageEnd = ExecutableImageEnd(*file_);
    // A candidate's reason replaces the kept one only if none is kept yet, or if its header
    // checksum held and the kept one's did not. A candidate without the magic leaves why empty and
    // changes nothing.
    auto attempt = [&](uint64_t at, std::string_view inHand) {
        std::string why;
        bool held = false;
        if (TryHeader(at, inHand, why, held)) return true;
        if (!why.empty() && (!haveProblem || (held && !problemChecksumHeld))) {
            problem = why;
            haveProblem = true;
            problemChecksumHeld = held;
        }
        return false;
    };

    // The start is tried first, then the image end; when imageEnd is 0 it is the start again, so
    // it is skipped.
    if (attempt(0, {}) || (imageEnd != 0 && attempt(imageEnd, {}))) {
        ReadTable();
        return;
    }

    // Anything else: every occurrence of the magic, in chunks that overlap by a header's
    // length so that a header that begins in one chunk lies whole in it.
    const size_t m = kContainerMagic.size();
    std::string chunk;
    for (uint64_t pos = 0; pos + m <= size_; pos += kChunk) {
        // A header starting at the chunk's last position (at = kChunk - 1) ends at kChunk +
        // kHeaderSize - 1, so reading this many bytes holds it whole.
        const size_t n =
            static_cast<size_t>(std::min<uint64_t>(kChunk + kHeaderSize - 1, size_ - pos));
        chunk = file_->Read(pos, n);
        // Matches at or beyond kChunk lie in the overlap and are found again in the next chunk, so
        // each offset is tried once; searching from at + 1 also finds overlapping occurrences.
        for (size_t at = chunk.find(kContainerMagic); at != std::string::npos && at < kChunk;
             at = chunk.find(kContainerMagic, at + 1)) {
            const uint64_t candidate = pos + at;
            if (candidate == 0 || candidate == imageEnd) continue;  // tried above
            // A header running past the end of the file gives an empty view, and TryHeader then
            // reports it as cut short.
            const std::string_view header = at + kHeaderSize <= chunk.size()
                                                ? std::string_view(chunk).substr(at, kHeaderSize)
                                                : std::string_view();
            if (attempt(candidate, header)) {
                ReadTable();
                return;
            }
        }
    }
    // When no candidate gave a reason, the initial message that no header was found is thrown.
    throw ContainerError(problem);
}

bool ContainerReader::TryHeader(uint64_t at, std::string_view inHand, std::string& problem,
                                bool& checksumHeld) {
    // The at > size_ test comes first so that size_ - at cannot wrap; a short tail is reported
    // only when it starts with the magic.
    if (at > size_ || size_ - at < kHeaderSize) {
        if (at < size_ && file_->Read(at, std::min<uint64_t>(size_ - at, kContainerMagic.size())) ==
                              kContainerMagic)
            problem = "The header at offset " + Num(at) + " is cut short";
        return false;
    }
    std::string read;
    if (inHand.size() != kHeaderSize) read = file_->Read(at, kHeaderSize);
    const std::string_view h = inHand.size() == kHeaderSize ? inHand : std::string_view(read);
    // Without the magic, problem stays empty, so the constructor's attempt keeps its earlier
    // reason.
    if (h.substr(0, kContainerMagic.size()) != kContainerMagic) return false;
    const std::string where = at ? " (header at offset " + Num(at) + ")" : "";
    const std::string_view block = h.substr(kSettingsBlockField, kSettingsBlockSize);
    const std::string_view stored = h.substr(kHeaderChecksumField, kChecksumWidth);
    // A stored checksum that is no checksum at all fails without the block being summed.
    if (!IsUpperHex(stored) || ChecksumText(block) != stored) {
        problem = "The header checksum does not match" + where;
        return false;
    }
    // Set before the remaining fields are checked, so a candidate failing later still counts as
    // plausible when the constructor picks which problem to report.
    checksumHeld = true;
    uint64_t tableOffset = 0, totalSize = 0;
    // The field is exactly kNumberFieldWidth characters and ParseNumber rejects any non-digit, so
    // every character must be a digit: the writer zero-pads to that width.
    if (!ParseNumber(h.substr(kTableOffsetField, kNumberFieldWidth), kNumberFieldWidth,
                     tableOffset)) {
        problem = "The header's table offset " +
                  Shown(h.substr(kTableOffsetField, kNumberFieldWidth)) +
                  " is not a number of 10 digits" + where;
        return false;
    }
    if (!ParseNumber(h.substr(kTotalSizeField, kNumberFieldWidth), kNumberFieldWidth, totalSize)) {
        problem = "The header's total size " + Shown(h.substr(kTotalSizeField, kNumberFieldWidth)) +
                  " is not a number of 10 digits" + where;
        return false;
    }
    // The size must match exactly, so bytes appended after the container also make this candidate
    // fail.
    if (totalSize != size_) {
        problem = totalSize > size_ ? "The file is truncated: the header gives " + Num(totalSize) +
                                          " bytes, the file has " + Num(size_) + where
                                    : "The header gives a total size of " + Num(totalSize) +
                                          " bytes, but the file has " + Num(size_) + where;
        return false;
    }
    // totalSize equals size_, which the constructor checked is at least kHeaderSize +
    // kChecksumWidth, so the upper bound cannot wrap.
    if (tableOffset < at + kHeaderSize || tableOffset > totalSize - kChecksumWidth) {
        problem = "The table offset " + Num(tableOffset) + " lies outside the container (" +
                  Num(at + kHeaderSize) + " to " + Num(totalSize - kChecksumWidth) + ")" + where;
        return false;
    }
    // Members are assigned only for a fully valid header, so a failed candidate leaves them
    // untouched.
    headerOffset_ = at;
    tableOffset_ = tableOffset;
    totalSize_ = totalSize;
    settingsBlock_ = UnscrambleText(block);
    return true;
}

void ContainerReader::ReadTable() {
    // The table text runs from tableOffset_ to the trailing checksum; TryHeader's bound keeps this
    // from going negative.
    const uint64_t length = totalSize_ - tableOffset_ - kChecksumWidth;
    if (length > kMaxTableSize)
        throw ContainerError("The file table is implausibly large (" + Num(length) + " bytes)");
    const std::string stored =
        file_->Read(tableOffset_, static_cast<size_t>(length) + kChecksumWidth);
    const std::string_view scrambled =
        std::string_view(stored).substr(0, static_cast<size_t>(length));
    // The checksum covers the scrambled bytes, as the writer computes it before appending.
    if (ChecksumText(scrambled) != std::string_view(stored).substr(static_cast<size_t>(length)))
        throw ContainerError("The file table checksum does not match");
    const std::string table = UnscrambleText(scrambled);

    struct Row {
        uint64_t offset;
        std::string_view name, checksum;
    };
    std::vector<Row> rows;
    std::string_view rest(table);
    // Every cell, including a row's last, ends in '|'; text after the final bar with no bar of its
    // own makes the row incomplete.
    auto cell = [&](size_t row) {
        const size_t bar = rest.find('|');
        if (bar == std::string_view::npos)
            throw ContainerError("The file table is malformed: row " + Num(row) + " is incomplete");
        std::string_view c = rest.substr(0, bar);
        rest.remove_prefix(bar + 1);
        return c;
    };
    // Rows are read as offset, name, checksum triples; an empty table yields no rows and fails the
    // end-row check below.
    while (!rest.empty()) {
        const size_t r = rows.size() + 1;
        const std::string_view off = cell(r), name = cell(r), sum = cell(r);
        Row row{0, name, sum};
        if (!ParseNumber(off, kMaxOffsetDigits, row.offset))
            throw ContainerError("Row " + Num(r) + " of the file table: the offset " + Shown(off) +
                                 " is not a number");
        if (!IsUpperHex(sum))
            throw ContainerError("Row " + Num(r) + " of the file table: the checksum " +
                                 Shown(sum) + " is not 8 hexadecimal digits");
        rows.push_back(row);
    }
    // The writer always appends this row with kEndRowName and kEndRowChecksum, and it marks where
    // the last entry ends.
    if (rows.empty() || rows.back().name != kEndRowName || rows.back().checksum != kEndRowChecksum)
        throw ContainerError("The file table has no end row (\"" + std::string(kEndRowName) +
                             "\")");
    if (rows.back().offset != tableOffset_)
        throw ContainerError("The end row's offset " + Num(rows.back().offset) +
                             " is not the table offset " + Num(tableOffset_));
    // With only the end row, front and back coincide, so the table must start right after the
    // header and the container holds no entries.
    if (rows.front().offset != headerOffset_ + kHeaderSize)
        throw ContainerError("Row 1 of the file table: the offset " + Num(rows.front().offset) +
                             " is not right after the header (" + Num(headerOffset_ + kHeaderSize) +
                             ")");
    entries_.reserve(rows.size() - 1);
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        // Offsets must rise strictly and stay within the table offset, so entries are contiguous
        // and nonempty; rows at 100, 250 and 400 (end) give two entries of 150 bytes each.
        if (rows[i + 1].offset <= rows[i].offset || rows[i + 1].offset > tableOffset_)
            throw ContainerError("Row " + Num(i + 2) + " of the file table: the offset " +
                                 Num(rows[i + 1].offset) + " does not lie between " +
                                 Num(rows[i].offset + 1) + " and " + Num(tableOffset_));
        // Name and checksum are copied because the Row views point into table, a local string that
        // dies when ReadTable returns.
        entries_.push_back({rows[i].offset, rows[i + 1].offset - rows[i].offset,
                            std::string(rows[i].name), std::string(rows[i].checksum)});
    }
}

const ContainerEntry& ContainerReader::Entry(size_t n) const {
    // Numbering starts at 1, so n = 0 is rejected along with numbers past the last entry.
    if (n < 1 || n > entries_.size())
        throw ContainerError("There is no entry " + Num(n) + " (the container has " +
                             Num(entries_.size()) + ")");
    return entries_[n - 1];
}

std::string EntryLabel(size_t n, const ContainerEntry& e) {
    // An entry with an empty name is shown without parentheses, as "Entry 3".
    return "Entry " + std::to_string(n) + (e.name.empty() ? "" : " (" + e.name + ")");
}

void ContainerReader::VerifyEntry(size_t n) const {
    const ContainerEntry& e = Entry(n);
    // Adler-32 starts from 1 and is fed one chunk at a time, so an entry of any size costs one
    // chunk of memory; the result is compared as uppercase hex.
    uint32_t adler = 1;
    std::string chunk;
    for (uint64_t done = 0; done < e.length;) {
        const size_t step = static_cast<size_t>(std::min<uint64_t>(kChunk, e.length - done));
        chunk = file_->Read(e.offset + done, step);
        adler = Adler32(adler, chunk);
        done += step;
    }
    if (ChecksumHex(adler) != e.checksum)
        throw ContainerError(EntryLabel(n, e) + ": the checksum does not match");
}

}  // namespace quobel
