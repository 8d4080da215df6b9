// The worker threads that pack entries, and the in-order hand-back to the crawl.
#include "build/EntryPacker.h"

#include <algorithm>

#include "build/ErrorReports.h"
#include "model/Cipher.h"

namespace quobel {

namespace {

// Bytes of entry data in flight before the crawl waits; one larger entry is still taken.
constexpr uint64_t kMaxBytesInFlight = uint64_t{32} << 20;
// Entries in flight: enough that a worker finds work while the crawl waits for the oldest
// entry (fewer left both cores idle for a part of every large build).
constexpr size_t kMinEntriesInFlight = 64;

}  // namespace

unsigned EntryPacker::DefaultWorkers() {
    return std::max(1u, std::thread::hardware_concurrency());
}

EntryPacker::EntryPacker(unsigned workers, std::optional<int64_t> memberTime)
    : workers_(workers),
      memberTime_(memberTime),
      maxEntries_(std::max<size_t>(kMinEntriesInFlight, 8 * size_t{workers})) {
    for (unsigned i = 0; i < workers_; ++i) threads_.emplace_back([this] { Work(); });
}

EntryPacker::~EntryPacker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    workReady_.notify_all();
    for (auto& t : threads_) t.join();
}

bool EntryPacker::HasRoom() const {
    return inFlight_ == 0 || (inFlight_ < maxEntries_ && bytesInFlight_ < kMaxBytesInFlight);
}

void EntryPacker::Submit(std::string data) {
    auto slot = std::make_unique<Slot>();
    uint64_t size = data.size();
    slot->data = std::move(data);
    ++inFlight_;
    bytesInFlight_ += size;
    sizes_.push_back(size);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        slots_.push_back(std::move(slot));
    }
    workReady_.notify_one();
}

void EntryPacker::SubmitFailure(std::exception_ptr error, int point) {
    auto slot = std::make_unique<Slot>();
    slot->state = Slot::Done;
    slot->result.error = std::move(error);
    slot->result.point = point;
    ++inFlight_;
    sizes_.push_back(0);
    std::lock_guard<std::mutex> lock(mutex_);
    slots_.push_back(std::move(slot));
}

PackedEntry EntryPacker::Pack(std::string data, const CancelCheck& cancelCheck) const {
    PackedEntry e;
    try {
        if (!PackOneMember(std::move(data), e.archive, cancelCheck, kMemberName, memberTime_)) {
            e.cancelled = true;
            return e;
        }
        e.checksum = ChecksumText(e.archive);
    } catch (...) {
        e.archive.clear();
        e.error = std::current_exception();
        e.point = kPointPackEntry;
    }
    return e;
}

void EntryPacker::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        Slot* slot = nullptr;
        workReady_.wait(lock, [&] {
            if (stopping_) return true;
            for (auto& s : slots_)
                if (s->state == Slot::Queued) {
                    slot = s.get();
                    return true;
                }
            return false;
        });
        if (stopping_) return;
        slot->state = Slot::Working;
        std::string data = std::move(slot->data);
        lock.unlock();
        PackedEntry result = Pack(std::move(data), [this] {
            std::lock_guard<std::mutex> guard(mutex_);
            return stopping_;
        });
        lock.lock();
        slot->result = std::move(result);
        slot->state = Slot::Done;
        entryDone_.notify_all();
    }
}

std::optional<PackedEntry> EntryPacker::TakeNext(std::chrono::milliseconds wait,
                                                 const CancelCheck& cancelCheck) {
    std::unique_ptr<Slot> slot;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (slots_.empty()) return std::nullopt;
        Slot* front = slots_.front().get();
        if (workers_ == 0 && front->state == Slot::Queued) {
            front->result = Pack(std::move(front->data), cancelCheck);
            front->state = Slot::Done;
        }
        if (!entryDone_.wait_for(lock, wait, [&] { return front->state == Slot::Done; }))
            return std::nullopt;
        slot = std::move(slots_.front());
        slots_.pop_front();
    }
    --inFlight_;
    bytesInFlight_ -= sizes_.front();
    sizes_.pop_front();
    return std::move(slot->result);
}

}  // namespace quobel
