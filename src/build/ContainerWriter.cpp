// Writing the container around the entries: the header before the crawl, the file table
// and the two 10-digit header fields after it.
#include <stdexcept>

#include "build/Build.h"
#include "build/Container.h"
#include "model/Cipher.h"
#include "platform/FileSystem.h"

namespace quobel {

void Build::WriteHeader() {
    Guarded(kPointWriteHeader, [&] {
        std::string header = ComposeHeader(settings_);
        tableOffsetPosition_ = output_->Size() + kTableOffsetField;
        output_->Append(header);
        ShowOutputSize();
    });
}

void Build::WriteFileTable() {
    Guarded(kPointWriteFileTable, [&] {
        std::vector<uint64_t> offsets;
        for (const auto& o : offsets_) {
            if (!o) throw std::logic_error("An entry of the file list was not stored");
            offsets.push_back(*o);
        }
        offsets.push_back(endOffset_);
        fileList_.emplace_back(kEndRowName);
        checksums_.emplace_back(kEndRowChecksum);
        std::string table = ScrambleText(ComposeTableText(fileList_, offsets, checksums_));
        table += ChecksumText(table);  // kChecksumWidth characters
        uint64_t size = output_->Size();
        output_->WriteAt(tableOffsetPosition_, ZeroPad(size, kNumberFieldWidth) +
                                                   ZeroPad(size + table.size(), kNumberFieldWidth));
        output_->Append(table);
        ShowOutputSize();
    });
}

}  // namespace quobel
