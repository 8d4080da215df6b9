// Writing the container around the entries: the header before the crawl, the file table
// and the two 10-digit header fields after it.
#include "build/Build.h"
#include "build/Container.h"
#include "model/Cipher.h"
#include "platform/FileSystem.h"

namespace quobel {

void Build::WriteHeader() {
    Guarded(kPointWriteHeader, [&] {
        std::string header = ComposeHeader(settings_);
        tableOffsetPosition_ = out_->Size() + kTableOffsetField;
        Append(header);
        ShowOutputSize();
    });
}

void Build::WriteFileTable() {
    Guarded(kPointWriteFileTable, [&] {
        const uint64_t size = out_->Size();
        std::string table = ScrambleText(lists_.FinishTable(size));
        table += ChecksumText(table);  // kChecksumWidth characters
        out_->WriteAt(tableOffsetPosition_, ZeroPad(size, kNumberFieldWidth) +
                                                ZeroPad(size + table.size(), kNumberFieldWidth));
        Append(table);
        ShowOutputSize();
    });
}

}  // namespace quobel
