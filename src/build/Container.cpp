// Composing the container's header, settings block and table text, and reading a whole one back.
#include "build/Container.h"

#include <stdexcept>

#include "build/ContainerReader.h"
#include "model/Cipher.h"
#include "platform/Strings.h"

namespace quobel {

namespace {

bool InFixedPart(const FieldInfo& f) {
    // Zero-width fields and OutputType stay out of the fixed part; ComposeSettingsBlock and
    // DescribeSettingsBlock both filter with this, so writing and reading walk the same layout.
    return f.width > 0 && std::string_view(f.name) != "OutputType";
}

}  // namespace

std::string ComposeSettingsBlock(const ProjectSettings& s) {
    // Fixed layout: 4 characters of build tag, 2 of start entry, 263 blanks, so the option fields
    // begin at offset 269.
    std::string block = PadLeft(s.BuildTag.str(), kBuildTagWidth) +
                        PadLeft(s.StartEntry.str(), kStartEntryWidth) +
                        std::string(kReservedBlanks, ' ');
    for (const FieldInfo& f : StoredFields())
        if (InFixedPart(f)) block += PadLeft(f.get(s), f.width);
    return block;
}

std::string ComposeHeader(const ProjectSettings& s) {
    // The checksum is taken over the scrambled text, not the plain block.
    std::string scrambled = ScrambleText(ComposeSettingsBlock(s));
    // With a 367-character block this gives 7 + 10 + 10 + 367 + 8 = 402 bytes.
    return std::string(kContainerMagic) + PadLeft(s.TableOffset.str(), kNumberFieldWidth) +
           PadLeft(s.TotalSize.str(), kNumberFieldWidth) + scrambled + ChecksumText(scrambled);
}

std::string TableName(std::string_view path) {
    // Either separator ends the path: "C:\site\index.htm" gives "index.htm", "a:b" gives "b", and
    // a path with neither comes back whole.
    size_t p = path.find_last_of("\\:");
    return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

std::string ComposeTableText(const std::vector<std::string>& fileList,
                             const std::vector<uint64_t>& offsets,
                             const std::vector<std::string>& checksums) {
    std::string table;
    // offsets and checksums are indexed by the file list's positions. A row reads, for example,
    // "402|index.htm|<sum>|".
    for (size_t i = 0; i < fileList.size(); ++i)
        table +=
            std::to_string(offsets[i]) + "|" + TableName(fileList[i]) + "|" + checksums[i] + "|";
    return table;
}

std::vector<std::pair<std::string, std::string>> DescribeSettingsBlock(std::string_view block) {
    std::vector<std::pair<std::string, std::string>> out;
    out.emplace_back("BuildTag", std::string(block.substr(0, kBuildTagWidth)));
    out.emplace_back("StartEntry", std::string(block.substr(kStartEntryField, kStartEntryWidth)));
    // The option fields are walked in StoredFields order with the same filter, each one starting
    // where the last ended.
    size_t p = kOptionFieldsStart;
    for (const FieldInfo& f : StoredFields()) {
        if (!InFixedPart(f)) continue;
        out.emplace_back(f.name, std::string(block.substr(p, f.width)));
        p += f.width;
    }
    return out;
}

Container ReadContainer(std::string_view file) {
    ContainerReader reader(std::make_shared<MemoryRandomAccessFile>(file));
    Container c;
    c.headerOffset = reader.HeaderOffset();
    c.tableOffset = reader.TableOffset();
    c.totalSize = reader.TotalSize();
    c.settingsBlock = reader.SettingsBlock();
    c.entries = reader.Entries();
    // Entries are numbered from 1; every entry's checksum is checked, so a single bad entry makes
    // the whole read throw.
    for (size_t n = 1; n <= c.entries.size(); ++n) reader.VerifyEntry(n);
    return c;
}

}  // namespace quobel
