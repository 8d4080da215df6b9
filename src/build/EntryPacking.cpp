// Entry packing: each file becomes one ZIP archive appended at the end of the output,
// with its offset and checksum recorded for the file table.
#include "build/Build.h"
#include "model/Cipher.h"
#include "platform/FileSystem.h"
#include "zip/OneMemberZip.h"

namespace quobel {

bool Build::PackEntry(std::string& data) {
    host_.Pump();
    if (Terminating()) return false;
    std::string archive;
    bool packed = false;
    Guarded(kPointPackEntry, [&] {
        packed = PackOneMember(std::move(data), archive, [this] {
            host_.Pump();
            return cancelRequested_ || Terminating();
        });
    });
    if (buildAborted_ || !packed) {
        if (cancelRequested_) AbortBuild();
        return false;
    }
    data = std::move(archive);
    return true;
}

void Build::AppendEntry(const std::string& archive, size_t position) {
    checksums_.push_back(ChecksumText(archive));
    offsets_[position] = output_->Size();
    output_->Append(archive);
    ShowOutputSize();
}

void Build::StorePageEntry(std::string text, size_t position) {
    host_.Pump();
    if (Terminating()) return;
    Guarded(kPointStorePageEntry, [&] {
        ShowCurrentFile(fileList_[position]);
        if (!PackEntry(text)) return;
        AppendEntry(text, position);
    });
}

void Build::StoreFileEntry(size_t position) {
    host_.Pump();
    if (Terminating()) return;
    Guarded(kPointStoreFileEntry, [&] {
        ShowCurrentFile(fileList_[position]);
        std::string data = ctx_.fs.ReadFile(fileList_[position]);
        if (!PackEntry(data)) return;
        AppendEntry(data, position);
    });
}

}  // namespace quobel
