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

EntryPacker::EntryPacker(WorkerPool* pool, std::optional<int64_t> memberTime)
    : workers_(pool ? pool->Threads() : 0),
      memberTime_(memberTime),
      maxEntries_(std::max<size_t>(kMinEntriesInFlight, 8 * size_t{workers_})),
      pool_(pool) {}

EntryPacker::~EntryPacker() {
    stopping_ = true;
    if (pool_) pool_->Drop(this);
}

bool EntryPacker::HasRoom() const {
    return inFlight_ == 0 || (inFlight_ < maxEntries_ && bytesInFlight_ < kMaxBytesInFlight);
}

void EntryPacker::Submit(std::string data) {
    auto slot = std::make_shared<Slot>();
    uint64_t size = data.size();
    slot->data = std::move(data);
    ++inFlight_;
    bytesInFlight_ += size;
    sizes_.push_back(size);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        slots_.push_back(slot);
    }
    if (pool_) pool_->Post(this, [this, slot = std::move(slot)] { Work(*slot); });
}

void EntryPacker::SubmitFailure(std::exception_ptr error, int point) {
    auto slot = std::make_shared<Slot>();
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

void EntryPacker::Work(Slot& slot) {
    std::string data;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (slot.state != Slot::Queued) return;  // the taking thread packed it
        slot.state = Slot::Working;
        data = std::move(slot.data);
    }
    PackedEntry result = Pack(std::move(data), [this] { return stopping_.load(); });
    bool awaited = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        slot.result = std::move(result);
        slot.state = Slot::Done;
        awaited = awaited_ == &slot;
    }
    if (awaited) entryDone_.notify_one();
}

std::optional<PackedEntry> EntryPacker::TakeNext(std::chrono::milliseconds wait,
                                                 const CancelCheck& cancelCheck) {
    std::shared_ptr<Slot> slot;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (slots_.empty()) return std::nullopt;
        Slot* front = slots_.front().get();
        // While the oldest entry is not packed, entries no worker has begun are packed here,
        // the oldest first: that costs no more than waiting, and waiting would leave a core
        // idle while the workers are busy.
        const bool help = workers_ == 0 || wait.count() > 0;
        while (help && front->state != Slot::Done) {
            Slot* queued = nullptr;
            for (auto& s : slots_) {
                if (s->state == Slot::Queued) {
                    queued = s.get();
                    break;
                }
            }
            if (!queued) break;
            queued->state = Slot::Working;
            std::string data = std::move(queued->data);
            lock.unlock();
            PackedEntry result = Pack(std::move(data), cancelCheck);
            const bool cancelled = result.cancelled;
            lock.lock();
            queued->result = std::move(result);
            queued->state = Slot::Done;
            if (cancelled) break;
        }
        if (front->state != Slot::Done) {
            if (wait.count() <= 0) return std::nullopt;  // no need to ask the clock
            awaited_ = front;
            const bool done =
                entryDone_.wait_for(lock, wait, [&] { return front->state == Slot::Done; });
            awaited_ = nullptr;
            if (!done) return std::nullopt;
        }
        slot = std::move(slots_.front());
        slots_.pop_front();
    }
    --inFlight_;
    bytesInFlight_ -= sizes_.front();
    sizes_.pop_front();
    return std::move(slot->result);
}

}  // namespace quobel
