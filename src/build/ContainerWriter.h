// The container around the entries in the output file: the header before the crawl, each
// entry appended in file-list order with its offset and checksum, then the file table and
// the two header fields that point to it. Failures to write are thrown as IoError.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quobel {

class OutputFile;
struct ProjectSettings;

class ContainerWriter {
  public:
    explicit ContainerWriter(OutputFile& out) : out_(out) {}

    void WriteHeader(const ProjectSettings& settings);
    // Appends the next entry in file-list order.
    void AppendEntry(std::string_view archive, std::string checksum);
    // How many entries are stored; the next one to store is at this position.
    size_t StoredCount() const { return offsets_.size(); }
    // The output's size so far.
    uint64_t Size() const;
    // Writes the table of files (the file list, each entry stored) with its end row and
    // fills in the header's fields. Throws std::logic_error when an entry was not stored.
    void WriteFileTable(const std::vector<std::string>& files);

  private:
    OutputFile& out_;
    uint64_t tableOffsetPosition_ = 0;
    std::vector<uint64_t> offsets_;
    std::vector<std::string> checksums_;
};

}  // namespace quobel
