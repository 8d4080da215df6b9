#include "build/Container.h"

#include <stdexcept>

#include "model/Cipher.h"
#include "platform/Strings.h"

namespace quobel {

namespace {

bool InFixedPart(const FieldInfo& f) { return f.width > 0 && std::string_view(f.name) != "OutputType"; }

uint64_t ParseDigits(std::string_view s, const char* what) {
    if (!AllDigits(s)) throw std::runtime_error(std::string("The ") + what + " is not a number");
    return std::stoull(std::string(s));
}

}  // namespace

std::string ComposeSettingsBlock(const ProjectSettings& s) {
    std::string block = PadLeft(s.BuildTag.str(), 4) + PadLeft(s.StartEntry.str(), 2) +
                        std::string(255, ' ') + std::string(8, ' ');
    for (const FieldInfo& f : StoredFields())
        if (InFixedPart(f)) block += PadLeft(f.get(s), f.width);
    return block;
}

std::string ComposeHeader(const ProjectSettings& s) {
    std::string scrambled = ScrambleText(ComposeSettingsBlock(s));
    return std::string(kContainerMagic) + PadLeft(s.TableOffset.str(), 10) + PadLeft(s.TotalSize.str(), 10) +
           scrambled + ChecksumText(scrambled);
}

std::string TableName(std::string_view path) {
    size_t p = path.find_last_of("\\:");
    return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

std::string ComposeTableText(const std::vector<std::string>& fileList,
                             const std::vector<uint64_t>& offsets,
                             const std::vector<std::string>& checksums) {
    std::string table;
    for (size_t i = 0; i < fileList.size(); ++i)
        table += std::to_string(offsets[i]) + "|" + TableName(fileList[i]) + "|" + checksums[i] + "|";
    return table;
}

std::vector<std::pair<std::string, std::string>> DescribeSettingsBlock(std::string_view block) {
    std::vector<std::pair<std::string, std::string>> out;
    out.emplace_back("BuildTag", std::string(block.substr(0, 4)));
    out.emplace_back("StartEntry", std::string(block.substr(4, 2)));
    size_t p = 269;
    for (const FieldInfo& f : StoredFields()) {
        if (!InFixedPart(f)) continue;
        out.emplace_back(f.name, std::string(block.substr(p, f.width)));
        p += f.width;
    }
    return out;
}

Container ReadContainer(std::string_view file) {
    // Report the problem of the most plausible candidate: one whose header checksum held.
    std::string problem = "No container header (\"*M2E*4A\") was found";
    bool problemHasHeader = false;
    for (size_t at = file.find(kContainerMagic); at != std::string_view::npos;
         at = file.find(kContainerMagic, at + 1)) {
        bool headerOk = false;
        try {
            if (file.size() - at < kHeaderSize) throw std::runtime_error("The header is cut short");
            std::string_view header = file.substr(at, kHeaderSize);
            Container c;
            c.headerOffset = at;
            c.tableOffset = ParseDigits(header.substr(7, 10), "table offset");
            c.totalSize = ParseDigits(header.substr(17, 10), "total size");
            std::string_view block = header.substr(27, kSettingsBlockSize);
            if (ChecksumText(block) != header.substr(394, 8))
                throw std::runtime_error("The header checksum does not match");
            headerOk = true;
            if (c.totalSize != file.size())
                throw std::runtime_error("The total size " + std::to_string(c.totalSize) +
                                         " is not the file size " + std::to_string(file.size()));
            if (c.tableOffset < at + kHeaderSize || c.tableOffset + 8 > c.totalSize)
                throw std::runtime_error("The table offset lies outside the file");
            c.settingsBlock = UnscrambleText(block);

            std::string_view table = file.substr(c.tableOffset, c.totalSize - c.tableOffset - 8);
            if (ChecksumText(table) != file.substr(c.totalSize - 8, 8))
                throw std::runtime_error("The file table checksum does not match");
            std::vector<std::string> cells = Split(UnscrambleText(table), '|');
            if (cells.size() < 4 || !cells.back().empty() || (cells.size() - 1) % 3 != 0)
                throw std::runtime_error("The file table is malformed");
            size_t rows = (cells.size() - 1) / 3;
            uint64_t expected = at + kHeaderSize;
            for (size_t r = 0; r < rows; ++r) {
                uint64_t off = ParseDigits(cells[3 * r], "entry offset");
                const std::string& name = cells[3 * r + 1];
                const std::string& sum = cells[3 * r + 2];
                if (off != expected)
                    throw std::runtime_error("Row " + std::to_string(r + 1) + ": offset " + std::to_string(off) +
                                             ", expected " + std::to_string(expected));
                if (r + 1 == rows) {
                    if (name != "STOP" || sum != "00000000" || off != c.tableOffset)
                        throw std::runtime_error("The end row is wrong");
                    break;
                }
                uint64_t next = ParseDigits(cells[3 * (r + 1)], "entry offset");
                if (next < off || next > c.tableOffset)
                    throw std::runtime_error("Row " + std::to_string(r + 2) + ": offsets do not rise");
                ContainerEntry e{off, next - off, name, sum};
                if (ChecksumText(file.substr(off, e.length)) != sum)
                    throw std::runtime_error("Entry " + std::to_string(r + 1) + " (" + name +
                                             "): checksum does not match");
                c.entries.push_back(e);
                expected = next;
            }
            return c;
        } catch (const std::runtime_error& e) {
            if (at == file.find(kContainerMagic) || (headerOk && !problemHasHeader)) {
                problem = e.what();
                problemHasHeader = headerOk;
            }
        }
    }
    throw std::runtime_error(problem);
}

}  // namespace quobel
