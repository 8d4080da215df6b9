// Scanning pages ahead of the crawl. A value's fate does not depend on the crawl's order:
// whether it names a packed file (an existing file of a listed type), is left alone, or is
// rewritten as a path relative to the start folder follows from the value and the file
// system alone. Only a packed file's entry number does; it is written as a mark of bytes
// that no pass reads as a name, a quote, a blank or a tag's end, exactly as the digits
// of "?n" are not, so the later passes see what they would have seen.
#include "build/PageScanAhead.h"

#include <cerrno>
#include <charconv>
#include <cstring>

#include "build/TypeList.h"
#include "model/Texts.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/Strings.h"

namespace quobel {

namespace {

// Pages started and not taken: a few per thread, and no more bytes than this unless only
// one page is started.
constexpr unsigned kPagesPerThread = 4;
constexpr uint64_t kBytesStarted = 16u << 20;

// Control characters that pages rarely hold; a page holding all of them is scanned in order.
constexpr char kMarks[] =
    "\x01\x02\x03\x04\x05\x06\x07\x08\x0b\x0c\x0e\x0f\x10\x11\x12\x13"
    "\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f";

char MarkFor(const std::string& text) {
    for (char m : std::string_view(kMarks))
        if (text.find(m) == std::string::npos) return m;
    return 0;
}

class AheadResolver : public ValueResolver {
  public:
    AheadResolver(const ScanRules& rules, std::string folder, char mark, ScannedPage& page,
                  const std::function<bool()>& keepGoing)
        : rules_(rules),
          folder_(std::move(folder)),
          mark_(mark),
          page_(page),
          keepGoing_(keepGoing) {}

    std::optional<std::string> Replacement(const ScannedValue& v) override {
        if (rules_.strict) return Decide(v);
        auto& table = known_[MayBeText(v) ? 1 : 0];
        if (auto hit = table.find(v.value); hit != table.end()) return WithFragment(hit->second, v);
        std::optional<std::string> decided = Decide(v);
        if (decided && !v.fragment.empty()) decided->resize(decided->size() - v.fragment.size());
        table.emplace(v.value, decided);
        return WithFragment(decided, v);
    }
    bool Continue() override { return !failed_ && keepGoing_(); }
    bool Failed() const { return failed_; }

  private:
    bool Holds(const std::string& s) const { return s.find(mark_) != std::string::npos; }
    static std::optional<std::string> WithFragment(std::optional<std::string> r,
                                                   const ScannedValue& v) {
        if (r) *r += v.fragment;
        return r;
    }
    // The replacement with the fragment, or nothing to leave the value.
    std::optional<std::string> Decide(const ScannedValue& v) {
        std::string path = Trim(FullPath(UrlToPath(v.value), folder_));
        if (InTypeList(rules_.typeList, ReferenceExtension(v.value)) &&
            rules_.existence.FileExists(path)) {
            const size_t index = page_.packed.size();
            page_.packed.push_back({std::move(path), v.value});
            std::string r = "?";
            r += mark_;
            r += std::to_string(index);
            r += mark_;
            return r + v.fragment;
        }
        std::optional<std::string> r = UnpackedReplacement(rules_, path, v);
        if (!r) return std::nullopt;
        if (rules_.strict) page_.unfollowed.push_back(v.value + v.fragment);
        // A mark always follows a "?", which no file name holds (FileExists takes it for a
        // wildcard), so a value holding one names no packed file; left alone, it is filled
        // in with the rest. Made relative, it would
        // stand for other characters than the entry number in a scan in order, and so would
        // a mark that a decoded escape made: that page is scanned in order.
        if (Holds(*r)) failed_ = true;
        return *r + v.fragment;
    }

    const ScanRules& rules_;
    const std::string folder_;
    const char mark_;
    ScannedPage& page_;
    const std::function<bool()>& keepGoing_;
    bool failed_ = false;
    // Values decided on this page (without fragment): references, and CONTENT values that
    // may be text.
    std::unordered_map<std::string, std::optional<std::string>> known_[2];
};

}  // namespace

bool MayBeText(const ScannedValue& v) {
    return v.attribute == "CONTENT" && !v.refresh;
}

std::optional<std::string> UnpackedReplacement(const ScanRules& rules, const std::string& path,
                                               const ScannedValue& v) {
    // A CONTENT value that names no packed file is text, not a reference: it stays exactly as
    // it stands; so does a value with a scheme or a wildcard.
    if (MayBeText(v)) return std::nullopt;
    size_t colon = v.value.find(':');
    if ((colon != std::string::npos && colon >= 1) || v.value[0] == '*') return std::nullopt;
    return RelativePath(rules.startFolder, path);
}

bool ExistenceCache::FileExists(const std::string& path) {
    std::string key = UpperAscii(path);
    {
        std::shared_lock<std::shared_mutex> lock(mutex_);
        if (auto it = known_.find(key); it != known_.end()) return it->second;
    }
    const bool exists = fs_.FileExists(path);
    std::lock_guard<std::shared_mutex> lock(mutex_);
    known_.emplace(std::move(key), exists);
    return exists;
}

void ExistenceCache::Clear() {
    std::lock_guard<std::shared_mutex> lock(mutex_);
    known_.clear();
}

ScannedPage ScanPageAhead(const ScanRules& rules, const std::string& path,
                          const std::function<bool()>& keepGoing) {
    ScannedPage page;
    try {
        // A page that vanished since it was found is named as such (the build's look-ups may
        // not see that it is gone; the read does).
        try {
            page.text = rules.fs.ReadFile(path);
        } catch (const ReadError& e) {
            if (!e.missing()) throw;
            throw IoError(kOtherErrorBase + ENOENT,
                          FormatText(rules.texts.Text(TextId::PageMissing),
                                     {rules.fs.DisplayPath(LowerAscii(path))}));
        }
    } catch (...) {
        page.error = std::current_exception();
        return page;
    }
    const char mark = MarkFor(page.text);
    if (mark == 0) return page;
    AheadResolver resolver(rules, ExtractFilePath(path), mark, page, keepGoing);
    std::string rewritten;
    bool inTag = false;
    for (std::string_view attribute : kScannedAttributes) {
        bool changed = false;
        if (!ScanAttributeChanges(page.text, rewritten, attribute, inTag, resolver, changed) ||
            resolver.Failed()) {
            // Scanned in order instead: nothing of this scan is kept.
            page.text.clear();
            page.packed.clear();
            page.unfollowed.clear();
            return page;
        }
        if (changed) page.text.swap(rewritten);
    }
    page.mark = mark;
    return page;
}

std::string PlaceEntryNumbers(const std::string& text, char mark,
                              const std::vector<size_t>& numbers) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    size_t i = 0;
    for (;;) {
        size_t open = text.find(mark, i);
        if (open == std::string::npos) break;
        size_t close = text.find(mark, open + 1);
        if (close == std::string::npos) break;
        out.append(text, i, open - i);
        size_t index = 0;
        for (size_t k = open + 1; k < close; ++k) index = index * 10 + (text[k] - '0');
        char digits[24];
        const auto written = std::to_chars(digits, digits + sizeof digits, numbers.at(index));
        out.append(digits, written.ptr);
        i = close + 1;
    }
    out.append(text, i, std::string::npos);
    return out;
}

PageScanAhead::PageScanAhead(const ScanRules& rules, WorkerPool* pool)
    : rules_(rules), threads_(pool ? pool->Threads() : 0), pool_(pool) {}

PageScanAhead::~PageScanAhead() {
    stopping_ = true;
    if (pool_) pool_->Drop(this);
}

bool PageScanAhead::HasRoom() const {
    if (threads_ == 0) return false;
    if (started_.empty()) return true;
    return started_.size() < kPagesPerThread * threads_ && bytesStarted_ < kBytesStarted;
}

void PageScanAhead::Start(size_t position, const std::string& path, uint64_t size) {
    auto job = std::make_shared<Job>();
    job->position = position;
    job->path = path;
    job->size = size;
    started_[position] = job;
    bytesStarted_ += size;
    // The crawl waits for its pages' scans; the packing can fill any time left.
    pool_->Post(
        this, [this, job = std::move(job)] { Work(*job); }, true);
}

std::optional<ScannedPage> PageScanAhead::Take(size_t position, const std::string& path,
                                               const std::function<bool()>& keepGoing) {
    auto it = started_.find(position);
    bool here = it == started_.end();
    std::shared_ptr<Job> job;
    if (!here) {
        job = std::move(it->second);
        started_.erase(it);
        bytesStarted_ -= job->size;
        std::lock_guard<std::mutex> lock(mutex_);
        // A page no thread has begun is scanned here rather than waited for.
        if (!job->claimed) job->claimed = here = true;
    }
    if (here) {
        ScannedPage page = ScanPageAhead(rules_, path, keepGoing);
        if (page.mark == 0 && !page.error && !keepGoing()) return std::nullopt;
        return page;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    while (!job->done) {
        awaited_ = job.get();
        jobDone_.wait_for(lock, std::chrono::milliseconds(10));
        awaited_ = nullptr;
        if (job->done) break;
        lock.unlock();
        const bool goOn = keepGoing();
        lock.lock();
        if (!goOn) return std::nullopt;
    }
    return std::move(job->result);
}

void PageScanAhead::Work(Job& job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (job.claimed) return;  // the crawl scans it itself
        job.claimed = true;
    }
    ScannedPage page = ScanPageAhead(rules_, job.path, [this] { return !stopping_.load(); });
    bool awaited = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job.result = std::move(page);
        job.done = true;
        awaited = awaited_ == &job;
    }
    if (awaited) jobDone_.notify_one();
}

}  // namespace quobel
