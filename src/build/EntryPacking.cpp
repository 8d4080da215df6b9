// Entry packing: each file becomes one ZIP archive, packed by the packer's workers and
// appended at the end of the output strictly in file-list order, with its offset and
// checksum recorded for the file table.
#include "build/Build.h"
#include "platform/FileSystem.h"

namespace quobel {

// Hands the packer every entry that is known, in order, up to the first page that is not
// scanned yet, while it has room. A file is read here; a failure to read it is reported in
// its turn.
void Build::SubmitDueEntries() {
    while (submitted_ < lists_.Size() && packer_->HasRoom()) {
        const size_t position = submitted_;
        auto text = pageTexts_.find(position);
        if (text == pageTexts_.end() && lists_.IsPage(position)) return;  // not scanned yet
        Poll();
        ShowCurrentFile(lists_.File(position));
        pageEntry_.push_back(text != pageTexts_.end());
        if (text != pageTexts_.end()) {
            packer_->Submit(std::move(text->second));
            pageTexts_.erase(text);
        } else {
            try {
                packer_->Submit(ctx_.fs.ReadFile(lists_.File(position)));
            } catch (...) {
                packer_->SubmitFailure(std::current_exception(), kPointStoreFileEntry);
            }
        }
        ++submitted_;
    }
}

// Appends the next entry in order once it is packed; false when it is not ready within wait.
bool Build::AppendNextEntry(std::chrono::milliseconds wait) {
    const size_t position = lists_.StoredCount();
    if (position >= submitted_) return false;
    auto entry = packer_->TakeNext(wait, [this] {
        host_.Pump();
        return cancelRequested_ || Terminating();
    });
    if (!entry) return false;
    if (entry->cancelled) {
        Poll();
        throw Stop{};
    }
    if (entry->error) Guarded(entry->point, [&] { std::rethrow_exception(entry->error); });
    Guarded(pageEntry_[position] ? kPointStorePageEntry : kPointStoreFileEntry, [&] {
        lists_.Stored(out_->Size(), std::move(entry->checksum));
        Append(entry->archive);
    });
    ShowOutputSize();
    return true;
}

void Build::AppendReadyEntries() {
    SubmitDueEntries();
    while (AppendNextEntry(std::chrono::milliseconds(0))) SubmitDueEntries();
}

// Stores every entry up to and including position, waiting for the packer as needed and
// keeping the user interface alive meanwhile.
void Build::StoreThrough(size_t position) {
    while (lists_.StoredCount() <= position) {
        Poll();
        SubmitDueEntries();
        AppendNextEntry(std::chrono::milliseconds(10));
    }
}

}  // namespace quobel
