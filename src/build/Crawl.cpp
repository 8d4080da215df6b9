// The crawl's ordered step: listing files in order of discovery, numbering the references
// of each page in its turn, and the rules for what a reference names.
#include "build/Crawl.h"

#include <cerrno>

#include "build/Container.h"
#include "build/OutputFile.h"
#include "build/PageScanner.h"
#include "build/TypeList.h"
#include "model/Texts.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Strings.h"

namespace quobel {

// Resolves the values of a page scanned in the crawl's order; a cancel or quit stops the
// pass.
class Crawl::InOrderResolver : public ValueResolver {
  public:
    InOrderResolver(Crawl& crawl, std::string page) : crawl_(crawl), page_(std::move(page)) {}
    std::optional<std::string> Replacement(const ScannedValue& v) override {
        return crawl_.Resolve(page_, v);
    }
    bool Continue() override { return crawl_.s_.outcome.Going(); }

  private:
    Crawl& crawl_;
    std::string page_;
};

Crawl::Crawl(StageServices& services, const OutputFile& output, std::string programFolder,
             std::vector<std::string> typeList, bool strict, WorkerPool* pool)
    : s_(services),
      output_(output),
      programFolderKey_(UpperAscii(programFolder)),
      typeList_(std::move(typeList)),
      strict_(strict),
      existence_(services.fs),
      pool_(pool) {}

Crawl::~Crawl() = default;

void Crawl::Finish() {
    scanAhead_.reset();
    folderFirstName_ = {};
    folderByIdentity_ = {};
    existence_.Clear();
}

void Crawl::Begin(const std::string& brand, const std::string& startFile) {
    startFolder_ = ExtractFilePath(startFile);
    startFolderReal_ = s_.fs.RealLocation(startFolder_);
    FirstFolderName(startFile);  // the start folder keeps its own name
    scanRules_ = std::make_unique<ScanRules>(
        ScanRules{s_.fs, s_.texts, existence_, typeList_, startFolder_, strict_});
    scanAhead_ = std::make_unique<PageScanAhead>(*scanRules_, pool_);

    if (brand.empty()) {
        lists_.Add("");
    } else {
        std::string key = UpperAscii(brand);
        CheckStorableName(key);
        lists_.Add(key);
        NoteOutside(key, brand);
    }
    CheckStorableName(startFile);
    lists_.Add(startFile, true);
    NoteOutside(startFile, startFile);
}

void Crawl::StartScansAhead() {
    for (size_t k = 0; k < lists_.PendingPages() && scanAhead_->HasRoom(); ++k) {
        const size_t position = lists_.PendingPage(k);
        if (scanAhead_->Started(position)) continue;
        uint64_t size = 0;
        try {
            size = s_.fs.FileSize(lists_.File(position));
        } catch (const std::exception&) {
            // The scan meets the same failure and reports it in its turn.
        }
        scanAhead_->Start(position, lists_.File(position), size);
    }
}

std::optional<Crawl::Page> Crawl::ScanNext() {
    StartScansAhead();
    Page result;
    result.position = lists_.TakePage();
    if (!s_.outcome.Going()) return std::nullopt;
    try {
        const std::string page = lists_.File(result.position);
        std::optional<ScannedPage> scanned =
            scanAhead_->Take(result.position, page, [this] { return s_.outcome.Going(); });
        if (!scanned) return std::nullopt;
        if (scanned->error) std::rethrow_exception(scanned->error);
        s_.ShowFile(page);
        std::optional<std::string> text;
        if (scanned->mark) text = NumberEntries(*scanned, page);
        if (!text) text = ScanInOrder(page);
        if (!text) return std::nullopt;
        result.text = std::move(*text);
    } catch (...) {
        result.failure = std::current_exception();
    }
    return result;
}

std::optional<std::string> Crawl::NumberEntries(ScannedPage& scanned, const std::string& page) {
    std::vector<size_t> numbers;
    numbers.reserve(scanned.packed.size());
    for (const PackedReference& r : scanned.packed) {
        std::optional<size_t> position = PackedPosition(r.path, r.reference);
        if (!position) return std::nullopt;
        numbers.push_back(*position + 1);
    }
    if (!scanned.unfollowed.empty()) {
        const std::string shown = s_.fs.DisplayPath(LowerAscii(page));
        for (const std::string& u : scanned.unfollowed) unfollowed_.push_back(shown + ": " + u);
    }
    // A page that names no packed file holds no mark: its text is taken as it is.
    if (numbers.empty()) return std::move(scanned.text);
    return PlaceEntryNumbers(scanned.text, scanned.mark, numbers);
}

std::optional<std::string> Crawl::ScanInOrder(const std::string& page) {
    std::string text = s_.fs.ReadFile(page);
    std::string rewritten;
    bool inTag = false;
    InOrderResolver resolver(*this, page);
    for (std::string_view attribute : kScannedAttributes) {
        if (!ScanAttribute(text, rewritten, attribute, inTag, resolver)) return std::nullopt;
        text.swap(rewritten);
    }
    return text;
}

// A name the file table cannot hold ("|" separates its fields) would make the output
// unreadable; such a file ends the build before it is listed.
void Crawl::CheckStorableName(const std::string& key) {
    std::string name = TableName(key);
    if (name.find('|') != std::string::npos)
        throw IoError(kOtherErrorBase + EINVAL, FormatText(s_.texts.Text(TextId::UnstorableName),
                                                           {s_.fs.DisplayPath(LowerAscii(key))}));
}

// A packed file's entry number, or the rule for the others.
std::optional<std::string> Crawl::Resolve(const std::string& page, const ScannedValue& v) {
    const std::string path = Trim(FullPath(UrlToPath(v.value), ExtractFilePath(page)));
    if (auto position = PackedPosition(path, v.value))
        return "?" + std::to_string(*position + 1) + v.fragment;
    std::optional<std::string> replacement = UnpackedReplacement(*scanRules_, path, v);
    if (!replacement) return std::nullopt;
    if (strict_)
        unfollowed_.push_back(s_.fs.DisplayPath(LowerAscii(page)) + ": " + v.value + v.fragment);
    return *replacement + v.fragment;
}

std::optional<size_t> Crawl::PackedPosition(const std::string& asWritten,
                                            std::string_view reference) {
    const std::string ext = ReferenceExtension(reference);
    if (!InTypeList(typeList_, ext)) return std::nullopt;
    // A file is asked of the file system once: a listed file exists, and the existence
    // cache remembers a missing one, so that a build costs a look-up per distinct file, not
    // per reference.
    const std::string path = FirstFolderName(asWritten);
    const std::string key = UpperAscii(path);
    if (auto n = lists_.Find(key)) return n;
    if (!existence_.FileExists(path)) return std::nullopt;
    if (output_.IsTarget(path, key))
        throw IoError(kOtherErrorBase, FormatText(s_.texts.Text(TextId::OutputIsProjectFile),
                                                  {s_.fs.DisplayPath(output_.Target())}));
    CheckStorableName(key);
    const std::string e = UpperAscii(Trim(ext));
    const size_t position = lists_.Add(key, e == ".HTM" || e == ".HTML");
    NoteOutside(key, path);
    return position;
}

void Crawl::NoteOutside(const std::string& key, const std::string& path) {
    auto below = [](std::string_view p, std::string_view folder) {
        return p.substr(0, folder.size()) == folder;
    };
    if (below(key, programFolderKey_)) return;
    if (!below(key, startFolder_)) {
        outside_.push_back({s_.fs.DisplayPath(LowerAscii(key)), ""});
        return;
    }
    if (!startFolderReal_) return;
    const std::optional<std::string> real = s_.fs.RealLocation(path);
    std::string tree = *startFolderReal_;
    if (tree.empty() || tree.back() != '/') tree += '/';
    if (real && !below(*real, tree))
        outside_.push_back({s_.fs.DisplayPath(LowerAscii(key)), *real});
}

// Each distinct folder name costs one look-up of its identity; a name whose folder was
// reached before under another name (through a link) is replaced by that first name. So a
// loop of links ends: the names it makes all lead to folders the crawl has already named.
std::string Crawl::FirstFolderName(const std::string& path) {
    const std::string folder = ExtractFilePath(path);
    if (folder.empty()) return path;
    std::string key = UpperAscii(folder);
    auto known = folderFirstName_.find(key);
    if (known == folderFirstName_.end()) {
        std::string first = folder;
        if (auto id = s_.fs.FolderIdentity(folder))
            first = folderByIdentity_.emplace(*id, folder).first->second;
        known = folderFirstName_.emplace(std::move(key), std::move(first)).first;
    }
    return known->second + path.substr(folder.size());
}

}  // namespace quobel
