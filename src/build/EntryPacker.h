// Packs the build's entries into one-member archives on worker threads while the crawl
// goes on, and hands them back strictly in the order they were submitted. The number of
// entries and the bytes in flight are bounded, so memory does not grow with the site.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "build/WorkerPool.h"
#include "zip/OneMemberZip.h"

namespace quobel {

struct PackedEntry {
    std::string archive;
    std::string checksum;      // ChecksumText of the archive
    std::exception_ptr error;  // a failure of reading or packing, with the point it belongs to
    int point = 0;
    bool cancelled = false;  // the cancel check stopped the packing
};

class EntryPacker {
  public:
    // Entries are packed on the pool's threads; with no pool, each on the calling thread
    // when it is taken. The pool outlives the packer.
    EntryPacker(WorkerPool* pool, std::optional<int64_t> memberTime);
    // Stops the packing (one in progress is abandoned at its next check) and waits for it.
    ~EntryPacker();
    EntryPacker(const EntryPacker&) = delete;
    EntryPacker& operator=(const EntryPacker&) = delete;

    // True while another entry may be submitted.
    bool HasRoom() const;
    void Submit(std::string data);
    // An entry whose data could not be had: taken in its turn with the failure.
    void SubmitFailure(std::exception_ptr error, int point);
    // Entries submitted and not yet taken.
    size_t InFlight() const { return inFlight_; }

    // The oldest entry not yet taken, once it is packed; nothing when it is not ready within
    // wait. Given a wait, the calling thread packs entries no worker has begun rather than
    // wait for the oldest; cancelCheck is asked meanwhile.
    std::optional<PackedEntry> TakeNext(std::chrono::milliseconds wait,
                                        const CancelCheck& cancelCheck);

    // The number of workers that suits this machine: one per core.
    static unsigned DefaultWorkers();

  private:
    struct Slot {
        enum State { Queued, Working, Done } state = Queued;
        std::string data;
        PackedEntry result;
    };
    // Packs the slot unless it is begun already; on a worker of the pool.
    void Work(Slot& slot);
    PackedEntry Pack(std::string data, const CancelCheck& cancelCheck) const;

    const unsigned workers_;
    const std::optional<int64_t> memberTime_;
    const size_t maxEntries_;
    size_t inFlight_ = 0;  // owned by the submitting thread
    uint64_t bytesInFlight_ = 0;
    std::deque<uint64_t> sizes_;  // bytes of each entry in flight, oldest first

    mutable std::mutex mutex_;
    std::condition_variable entryDone_;
    std::deque<std::shared_ptr<Slot>> slots_;  // oldest first; a queued task shares its slot
    const Slot* awaited_ = nullptr;            // the slot TakeNext waits for, told when done
    std::atomic<bool> stopping_{false};
    WorkerPool* const pool_;
};

}  // namespace quobel
