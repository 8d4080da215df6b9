// The output container: a 402-byte header ("*M2E*4A", two 10-digit fields, the scrambled
// settings block and its checksum), one ZIP archive per entry, and the scrambled file
// table with its checksum. Composing its parts, and reading a finished one back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/ProjectSettings.h"

namespace quobel {

// Header layout, from the header's first byte.
inline constexpr std::string_view kContainerMagic = "*M2E*4A";
inline constexpr size_t kTableOffsetField = kContainerMagic.size();
inline constexpr size_t kNumberFieldWidth = 10;  // TableOffset and TotalSize, zero-padded
inline constexpr size_t kTotalSizeField = kTableOffsetField + kNumberFieldWidth;
inline constexpr size_t kSettingsBlockField = kTotalSizeField + kNumberFieldWidth;
inline constexpr size_t kSettingsBlockSize = 367;
inline constexpr size_t kChecksumWidth = 8;  // Adler-32 in upper-case hexadecimal
inline constexpr size_t kHeaderChecksumField = kSettingsBlockField + kSettingsBlockSize;
inline constexpr size_t kHeaderSize = kHeaderChecksumField + kChecksumWidth;
static_assert(kHeaderSize == 402);

// Settings block layout, from the block's first byte.
inline constexpr size_t kBuildTagWidth = 4;
inline constexpr size_t kStartEntryField = kBuildTagWidth;
inline constexpr size_t kStartEntryWidth = 2;
inline constexpr size_t kReservedBlanks = 255 + 8;
inline constexpr size_t kOptionFieldsStart = kStartEntryField + kStartEntryWidth + kReservedBlanks;
static_assert(kOptionFieldsStart == 269);

// The file table's end row: offset = TableOffset, then these.
inline constexpr std::string_view kEndRowName = "STOP";
inline constexpr std::string_view kEndRowChecksum = "00000000";

// The settings block before scrambling (367 characters).
std::string ComposeSettingsBlock(const ProjectSettings& s);
// The 402 header bytes; the two 10-character fields hold the padded placeholders.
std::string ComposeHeader(const ProjectSettings& s);
// The plain table text: offset|name|checksum| per row (the lists have equal length).
std::string ComposeTableText(const std::vector<std::string>& fileList,
                             const std::vector<uint64_t>& offsets,
                             const std::vector<std::string>& checksums);
// The name a file-list element has in the table: everything after its last "\" or ":".
std::string TableName(std::string_view path);

struct ContainerEntry {
    uint64_t offset = 0;
    uint64_t length = 0;
    std::string name;
    std::string checksum;
};

struct Container {
    uint64_t headerOffset = 0;  // size of the reader program before it
    uint64_t tableOffset = 0;
    uint64_t totalSize = 0;
    std::string settingsBlock;            // unscrambled, 367 characters
    std::vector<ContainerEntry> entries;  // without the end row
};

// Finds and checks the container in a .qbk or a stand-alone executable held in memory
// (ContainerReader), every entry's checksum included. Throws ContainerError, a
// std::runtime_error, naming the first inconsistency.
Container ReadContainer(std::string_view file);

// The settings block as named fields, in block order: BuildTag, StartEntry, then the
// fields of the project file from OutputLanguage on.
std::vector<std::pair<std::string, std::string>> DescribeSettingsBlock(std::string_view block);

}  // namespace quobel
