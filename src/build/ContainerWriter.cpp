// Writing the container around the entries.
#include "build/ContainerWriter.h"

#include <stdexcept>

#include "build/Container.h"
#include "build/OutputFile.h"
#include "model/Cipher.h"

namespace quobel {

void ContainerWriter::WriteHeader(const ProjectSettings& settings) {
    std::string header = ComposeHeader(settings);
    // This records the absolute position of the table-offset field, which WriteFileTable later
    // overwrites, so the header must be written before any entry.
    tableOffsetPosition_ = out_.Size() + kTableOffsetField;
    out_.Append(header);
}

uint64_t ContainerWriter::Size() const {
    return out_.Size();
}

void ContainerWriter::AppendEntry(std::string_view archive, std::string checksum) {
    // The offset is taken before the append, so it is where this entry's bytes begin.
    offsets_.push_back(out_.Size());
    checksums_.push_back(std::move(checksum));
    out_.Append(archive);
}

void ContainerWriter::WriteFileTable(const std::vector<std::string>& files) {
    if (offsets_.size() != files.size())
        throw std::logic_error("An entry of the file list was not stored");
    const uint64_t size = out_.Size();
    std::vector<std::string> names = files;
    names.emplace_back(kEndRowName);
    // The end row's offset is the table's start, which ReadTable requires to equal the header's
    // table offset.
    offsets_.push_back(size);
    checksums_.emplace_back(kEndRowChecksum);
    std::string table = ScrambleText(ComposeTableText(names, offsets_, checksums_));
    table += ChecksumText(table);  // kChecksumWidth characters
    // Both fields are written as one run, so this relies on the total-size field directly
    // following the table-offset field; the total includes the table and its checksum.
    out_.WriteAt(tableOffsetPosition_, ZeroPad(size, kNumberFieldWidth) +
                                           ZeroPad(size + table.size(), kNumberFieldWidth));
    out_.Append(table);
}

}  // namespace quobel
