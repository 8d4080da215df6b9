// Pages scanned ahead of the crawl, on worker threads: a listed page is read and its four
// passes run while the crawl is still busy with the pages before it. What the crawl alone
// can decide (each packed file's entry number) is left as a mark in the text and filled in
// when the crawl reaches the page, in its order; so the output is the same as a scan in
// order, whatever the threads do.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "build/PageScanner.h"
#include "build/WorkerPool.h"

namespace quobel {

class FileSystem;
class Texts;

// A CONTENT value that is not a refresh may be text (a description, a character set).
bool MayBeText(const ScannedValue& v);

// Whether files exist, asked of the file system once per name and shared by every thread.
class ExistenceCache {
  public:
    explicit ExistenceCache(FileSystem& fs) : fs_(fs) {}
    // path is a full path; its upper-cased form is the key.
    bool FileExists(const std::string& path);
    void Clear();

  private:
    FileSystem& fs_;
    std::shared_mutex mutex_;  // the scans mostly find what they ask, and need not queue for it
    std::unordered_map<std::string, bool> known_;
};

// What a scan needs to know of the build; fixed while the crawl runs.
struct ScanRules {
    FileSystem& fs;
    const Texts& texts;
    ExistenceCache& existence;
    const std::vector<std::string>& typeList;
    std::string startFolder;
    bool strict = false;  // every place of an unfollowed reference is reported
};

// A file a page refers to that is packed: its path as the page names it (full) and the
// reference as written.
struct PackedReference {
    std::string path;
    std::string reference;
};

struct ScannedPage {
    // The page after the four passes. Where a packed file's entry number belongs it holds
    // mark, the index into packed in decimal, and mark again.
    std::string text;
    char mark = 0;  // 0: the page could not be scanned ahead; the crawl scans it in order
    std::vector<PackedReference> packed;  // in the order the passes met them
    std::vector<std::string> unfollowed;  // of a strict build: each reference + fragment
    std::exception_ptr error;             // reading the page failed
};

// What a value that names no packed file comes to, path being its full path: nothing to
// leave it as it stands (text, a scheme, a wildcard), else its path relative to the start
// folder. The same rule for a scan ahead and a scan in the crawl's order.
std::optional<std::string> UnpackedReplacement(const ScanRules& rules, const std::string& path,
                                               const ScannedValue& v);

// Scans the page at path (a full path, upper case as listed). keepGoing is asked every few
// hundred characters; false abandons the scan (mark 0).
ScannedPage ScanPageAhead(const ScanRules& rules, const std::string& path,
                          const std::function<bool()>& keepGoing);

// The page text with every mark replaced by "n" for the entry number numbers[index].
std::string PlaceEntryNumbers(const std::string& text, char mark,
                              const std::vector<size_t>& numbers);

// Runs ScanPageAhead for listed pages on the pool's threads; with no threads a page is
// scanned when it is taken, on the taking thread, and so is a page no thread has begun.
class PageScanAhead {
  public:
    // The pool outlives the scans; with none, every page is scanned when it is taken.
    PageScanAhead(const ScanRules& rules, WorkerPool* pool);
    // Abandons the scans in progress and waits for them.
    ~PageScanAhead();
    PageScanAhead(const PageScanAhead&) = delete;
    PageScanAhead& operator=(const PageScanAhead&) = delete;

    // True while another page may be started: a few pages per thread, and only while the
    // pages started hold less than a bound of bytes (one page always may).
    bool HasRoom() const;
    bool Started(size_t position) const { return started_.count(position) != 0; }
    // Starts the scan of the page listed at position; size is what the page holds (0 when
    // unknown), counted against the bound.
    void Start(size_t position, const std::string& path, uint64_t size);
    // The scan of the page at position, started or not; waits for it, asking keepGoing
    // between short waits (and during an inline scan); nothing when keepGoing said no.
    std::optional<ScannedPage> Take(size_t position, const std::string& path,
                                    const std::function<bool()>& keepGoing);

  private:
    struct Job {
        size_t position = 0;
        std::string path;
        uint64_t size = 0;
        bool claimed = false;  // a thread scans it
        bool done = false;
        ScannedPage result;
    };
    // Scans the job unless it is claimed already; on a worker of the pool.
    void Work(Job& job);

    const ScanRules& rules_;
    const unsigned threads_;
    std::map<size_t, std::shared_ptr<Job>> started_;  // owned by the crawl's thread
    uint64_t bytesStarted_ = 0;

    std::mutex mutex_;
    std::condition_variable jobDone_;
    const Job* awaited_ = nullptr;  // the job Take waits for, told when done
    std::atomic<bool> stopping_{false};
    WorkerPool* const pool_;
};

}  // namespace quobel
