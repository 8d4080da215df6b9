// The crawl: from the start page, breadth-first over the pages, every reference found in
// an HREF, SRC, BACKGROUND or CONTENT value is resolved, numbered in order of discovery and
// rewritten to "?n". Entries are handed to the packer in that order as they become known
// and appended to the output strictly in that order (EntryPacking.cpp).
#include <cerrno>

#include "build/Build.h"
#include "build/Container.h"
#include "build/PageScanner.h"
#include "build/TypeList.h"
#include "model/Texts.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/Strings.h"

namespace quobel {

class CrawlResolver : public ValueResolver {
  public:
    CrawlResolver(Build& build, std::string folder) : build_(build), folder_(std::move(folder)) {}
    std::optional<std::string> Replacement(const ScannedValue& v) override {
        return build_.Resolve(folder_, v);
    }
    // A cancel or quit ends the scan through the build's stop, not through the pass.
    bool Continue() override {
        build_.Poll();
        return true;
    }

  private:
    Build& build_;
    std::string folder_;
};

void Build::CrawlProject(const std::string& startFile) {
    startFolder_ = ExtractFilePath(startFile);
    startFolderReal_ = ctx_.fs.RealLocation(startFolder_);
    outside_.clear();
    lists_.Clear();
    missing_.clear();
    folderByIdentity_.clear();
    folderFirstName_.clear();
    FirstFolderName(startFile);  // the start folder keeps its own name
    pageTexts_.clear();
    pageEntry_.clear();
    submitted_ = 0;
    lastScanned_ = 0;
    packer_ = std::make_unique<EntryPacker>(ctx_.workers, ctx_.sourceDateEpoch);
    existence_ = std::make_unique<ExistenceCache>(ctx_.fs);
    scanRules_ = std::make_unique<ScanRules>(
        ScanRules{ctx_.fs, ctx_.texts, *existence_, typeList_, startFolder_, strict_});
    scanAhead_ = std::make_unique<PageScanAhead>(*scanRules_, ctx_.workers);

    // Entry 1 is the brand-mark slot: the image, or an empty member.
    std::string brand = Trim(settings_.BrandMarkFile);
    if (!brand.empty() && ctx_.fs.FileExists(brand)) {
        std::string key = UpperAscii(FullPath(brand));
        CheckStorableName(key);
        lists_.Add(key);
        NoteOutside(key, brand);
    } else {
        lists_.Add("");
        pageTexts_[0] = "";
    }
    CheckStorableName(startFile);
    lists_.Add(startFile, true);
    NoteOutside(startFile, startFile);
    StoreThrough(0);

    while (lists_.WorkLeft()) {
        StartScansAhead();
        ScanPage(lists_.TakePage());
        AppendReadyEntries();
    }
    StoreThrough(lists_.Size() - 1);
    ShowOutputSize();
    WriteFileTable();
}

void Build::StartScansAhead() {
    for (size_t k = 0; k < lists_.PendingPages() && scanAhead_->HasRoom(); ++k) {
        const size_t position = lists_.PendingPage(k);
        if (scanAhead_->Started(position)) continue;
        uint64_t size = 0;
        try {
            size = ctx_.fs.FileSize(lists_.File(position));
        } catch (const std::exception&) {
            // The scan meets the same failure and reports it in its turn.
        }
        scanAhead_->Start(position, lists_.File(position), size);
    }
}

void Build::ScanPage(size_t position) {
    Poll();
    try {
        const std::string page = lists_.File(position);
        std::optional<ScannedPage> scanned = scanAhead_->Take(position, page, [this] {
            Poll();
            return true;
        });
        if (!scanned) throw Stop{};
        if (scanned->error) std::rethrow_exception(scanned->error);
        ShowCurrentFile(page);
        scannedPage_ = page;
        std::optional<std::string> text;
        if (scanned->mark) text = NumberEntries(*scanned, page);
        if (!text) text = ScanInOrder(page);
        pageTexts_[position] = std::move(*text);
    } catch (const Stop&) {
        throw;
    } catch (...) {
        // The entries due before this page come first: a failure among them is the one the
        // build meets first and reports.
        std::exception_ptr failure = std::current_exception();
        StoreThrough(lastScanned_);
        Guarded(kPointScanPage, [&] { std::rethrow_exception(failure); });
    }
    lastScanned_ = position;
    // The page goes to the packer before the next page is scanned, so that scanned pages do
    // not pile up in memory while the packer is full.
    while (pageTexts_.count(position)) {
        SubmitDueEntries();
        if (pageTexts_.count(position) && !AppendNextEntry(std::chrono::milliseconds(10))) Poll();
    }
}

std::optional<std::string> Build::NumberEntries(const ScannedPage& scanned,
                                                const std::string& page) {
    std::vector<size_t> numbers;
    numbers.reserve(scanned.packed.size());
    for (const PackedReference& r : scanned.packed) {
        std::optional<size_t> position = PackedPosition(r.path, r.reference);
        if (!position) return std::nullopt;
        numbers.push_back(*position + 1);
    }
    if (!scanned.unfollowed.empty()) {
        const std::string shown = ctx_.fs.DisplayPath(LowerAscii(page));
        for (const std::string& u : scanned.unfollowed) unfollowed_.push_back(shown + ": " + u);
    }
    return PlaceEntryNumbers(scanned.text, scanned.mark, numbers);
}

std::string Build::ScanInOrder(const std::string& page) {
    std::string text = ctx_.fs.ReadFile(page);
    std::string rewritten;
    bool inTag = false;
    CrawlResolver resolver(*this, ExtractFilePath(page));
    for (std::string_view attribute : kScannedAttributes) {
        ScanAttribute(text, rewritten, attribute, inTag, resolver);
        text.swap(rewritten);
    }
    return text;
}

// A name the file table cannot hold ("|" separates its fields) would make the output
// unreadable; such a file ends the build before it is listed.
void Build::CheckStorableName(const std::string& key) {
    std::string name = TableName(key);
    if (name.find('|') != std::string::npos)
        throw IoError(kOtherErrorBase + EINVAL, FormatText(ctx_.texts.Text(TextId::UnstorableName),
                                                           {ctx_.fs.DisplayPath(LowerAscii(key))}));
}

// A value of a page scanned in the crawl's order (the rare page that cannot be scanned
// ahead): a packed file's entry number, or the rule for the others.
std::optional<std::string> Build::Resolve(const std::string& pageFolder, const ScannedValue& v) {
    const std::string path = Trim(FullPath(UrlToPath(v.value), pageFolder));
    if (auto position = PackedPosition(path, v.value))
        return "?" + std::to_string(*position + 1) + v.fragment;
    std::optional<std::string> replacement = UnpackedReplacement(*scanRules_, path, v);
    if (!replacement) return std::nullopt;
    if (strict_)
        unfollowed_.push_back(ctx_.fs.DisplayPath(LowerAscii(scannedPage_)) + ": " + v.value +
                              v.fragment);
    return *replacement + v.fragment;
}

std::optional<size_t> Build::PackedPosition(const std::string& asWritten,
                                            std::string_view reference) {
    const std::string ext = ReferenceExtension(reference);
    if (!InTypeList(typeList_, ext)) return std::nullopt;
    // A file is asked of the file system once: a listed file exists, a missing one is
    // remembered, so that a build costs a look-up per distinct file, not per reference.
    const std::string path = FirstFolderName(asWritten);
    std::string key = UpperAscii(path);
    if (auto n = lists_.Find(key)) return n;
    if (missing_.count(key)) return std::nullopt;
    if (!existence_->FileExists(path)) {
        missing_.insert(std::move(key));
        return std::nullopt;
    }
    if (out_->IsTarget(path, key))
        throw IoError(kOtherErrorBase, FormatText(ctx_.texts.Text(TextId::OutputIsProjectFile),
                                                  {ctx_.fs.DisplayPath(outputPath_)}));
    CheckStorableName(key);
    const std::string e = UpperAscii(Trim(ext));
    const size_t position = lists_.Add(key, e == ".HTM" || e == ".HTML");
    NoteOutside(key, path);
    return position;
}

void Build::NoteOutside(const std::string& key, const std::string& path) {
    auto below = [](std::string_view p, std::string_view folder) {
        return p.substr(0, folder.size()) == folder;
    };
    if (below(key, UpperAscii(ctx_.programFolder))) return;
    if (!below(key, startFolder_)) {
        outside_.push_back({ctx_.fs.DisplayPath(LowerAscii(key)), ""});
        return;
    }
    if (!startFolderReal_) return;
    const std::optional<std::string> real = ctx_.fs.RealLocation(path);
    std::string tree = *startFolderReal_;
    if (tree.empty() || tree.back() != '/') tree += '/';
    if (real && !below(*real, tree))
        outside_.push_back({ctx_.fs.DisplayPath(LowerAscii(key)), *real});
}

// Each distinct folder name costs one look-up of its identity; a name whose folder was
// reached before under another name (through a link) is replaced by that first name. So a
// loop of links ends: the names it makes all lead to folders the crawl has already named.
std::string Build::FirstFolderName(const std::string& path) {
    const std::string folder = ExtractFilePath(path);
    if (folder.empty()) return path;
    std::string key = UpperAscii(folder);
    auto known = folderFirstName_.find(key);
    if (known == folderFirstName_.end()) {
        std::string first = folder;
        if (auto id = ctx_.fs.FolderIdentity(folder))
            first = folderByIdentity_.emplace(*id, folder).first->second;
        known = folderFirstName_.emplace(std::move(key), std::move(first)).first;
    }
    return known->second + path.substr(folder.size());
}

}  // namespace quobel
