// Entries submitted in file-list order as they become known and appended in that order as
// they come back packed, with the user interface kept alive while the build waits.
#include "build/EntryPipeline.h"

#include "build/ContainerWriter.h"
#include "build/CrawlLists.h"
#include "build/ErrorReports.h"

namespace quobel {

EntryPipeline::EntryPipeline(StageServices& services, const CrawlLists& lists,
                             ContainerWriter& container, WorkerPool* pool,
                             std::optional<int64_t> memberTime)
    : s_(services),
      lists_(lists),
      container_(container),
      packer_(std::make_unique<EntryPacker>(pool, memberTime)) {}

EntryPipeline::~EntryPipeline() = default;

void EntryPipeline::SetText(size_t position, std::string text) {
    texts_[position] = std::move(text);
}

// Returns true but stops early at a page whose text has not arrived, because entries must reach
// the packer in position order. It returns false only when the outcome says the build is no longer
// going. A read failure is queued as a failed entry, so AppendNext reports it in its turn rather
// than out of order.
bool EntryPipeline::SubmitDue() {
    while (submitted_ < lists_.Size() && packer_->HasRoom()) {
        const size_t position = submitted_;
        auto text = texts_.find(position);
        if (text == texts_.end() && lists_.IsPage(position)) return true;  // not scanned yet
        if (!s_.outcome.Going()) return false;
        s_.ShowFile(lists_.File(position));
        // Pushed once for each submitted entry, so isText_ is indexed by entry position.
        isText_.push_back(text != texts_.end());
        if (text != texts_.end()) {
            packer_->Submit(std::move(text->second));
            texts_.erase(text);
        } else {
            try {
                packer_->Submit(s_.fs.ReadFile(lists_.File(position)));
            } catch (...) {
                packer_->SubmitFailure(std::current_exception(), kPointStoreFileEntry);
            }
        }
        ++submitted_;
    }
    return true;
}

// The count of stored entries is the position of the next entry to append, and nothing can be
// taken once every submitted entry is stored. A cancel, a failure or a failed append also returns
// false after recording it in the outcome, so callers look at the outcome to tell ending from not
// ready.
bool EntryPipeline::AppendNext(std::chrono::milliseconds wait) {
    const size_t position = container_.StoredCount();
    if (position >= submitted_) return false;
    auto entry = packer_->TakeNext(wait, [this] { return !s_.outcome.Going(); });
    if (!entry) return false;
    if (entry->cancelled) {
        // Only a cancel or a quit stops a packing; it is recorded by now.
        if (s_.outcome.Going()) s_.outcome.Record(BuildEnd::Cancelled);
        return false;
    }
    if (entry->error) {
        s_.outcome.RecordFailure(entry->error, entry->point);
        return false;
    }
    const int point = isText_[position] ? kPointStorePageEntry : kPointStoreFileEntry;
    if (!s_.outcome.Run(point, [&] { container_.AppendEntry(entry->archive, entry->checksum); }))
        return false;
    ShowSize();
    return true;
}

// Loops until the text at position has been submitted. Each pass submits what the packer has room
// for, then waits up to 10 ms to append the oldest entry. That frees room, so the entries before
// position and then the page itself can follow.
bool EntryPipeline::Deliver(size_t position, std::string text) {
    texts_[position] = std::move(text);
    while (texts_.count(position)) {
        if (!SubmitDue()) return false;
        if (texts_.count(position) && !AppendNext(std::chrono::milliseconds(10)) &&
            !s_.outcome.Going())
            return false;
        if (s_.outcome.Ended()) return false;
    }
    return true;
}

bool EntryPipeline::AppendReady() {
    if (!SubmitDue()) return false;
    while (AppendNext(std::chrono::milliseconds(0)))
        if (!SubmitDue()) return false;
    return !s_.outcome.Ended();
}

// position is inclusive. The loop also ends with false as soon as the outcome stops going, so a
// cancel does not leave it waiting forever.
bool EntryPipeline::StoreThrough(size_t position) {
    while (container_.StoredCount() <= position) {
        if (!s_.outcome.Going() || !SubmitDue()) return false;
        AppendNext(std::chrono::milliseconds(10));
        if (s_.outcome.Ended()) return false;
    }
    return true;
}

void EntryPipeline::ShowSize() {
    s_.ShowSize(container_.Size());
}

}  // namespace quobel
