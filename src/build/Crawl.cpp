// The crawl: from the start page, breadth-first over the pages, every reference found in
// an HREF, SRC, BACKGROUND or CONTENT value is resolved, numbered in order of discovery and
// rewritten to "?n"; entries are stored strictly in that order as they become due.
#include <cerrno>

#include "build/Build.h"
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
    bool Continue() override {
        build_.host_.Pump();
        return !build_.Terminating() && !build_.cancelRequested_;
    }

  private:
    Build& build_;
    std::string folder_;
};

size_t Build::AddToFileList(const std::string& key) {
    size_t n = fileList_.size();
    fileList_.push_back(key);
    fileIndex_.emplace(key, n);  // the first position of a key stays the one found
    offsets_.emplace_back();
    return n;
}

void Build::CrawlProject(const std::string& startFile) {
    startFolder_ = ExtractFilePath(startFile);
    offsets_.clear();
    checksums_.clear();
    workList_.clear();
    workFront_ = 0;

    // Entry 1 is the brand-mark slot: the image, or an empty member.
    std::string brand = Trim(settings_.BrandMarkFile);
    if (!brand.empty() && ctx_.fs.FileExists(brand)) {
        AddToFileList(UpperAscii(FullPath(brand)));
        StoreFileEntry(0);
    } else {
        AddToFileList("");
        StorePageEntry("", 0);
    }
    if (Terminating()) return;
    if (cancelRequested_ || buildAborted_) {
        AbortBuild();
        return;
    }
    workList_.push_back(AddToFileList(startFile));
    nextEntry_ = 1;

    for (;;) {
        ScanPage();
        if (Terminating()) return;
        if (cancelRequested_ || buildAborted_) {
            AbortBuild();
            return;
        }
        if (workFront_ == workList_.size()) break;
    }
    WriteFileTable();
}

void Build::ScanPage() {
    host_.Pump();
    if (Terminating()) return;
    if (cancelRequested_) {
        AbortBuild();
        return;
    }
    size_t position = workList_[workFront_++];
    Guarded(kPointScanPage, [&] {
        const std::string page = fileList_[position];
        // A page that vanished since it was found would leave its entry without bytes.
        if (!ctx_.fs.FileExists(page))
            throw IoError(kOtherErrorBase + ENOENT,
                          FormatText(ctx_.texts.Text(202), {LowerAscii(page)}));
        ShowCurrentFile(page);
        scannedPage_ = page;
        std::string text = ctx_.fs.ReadFile(page);
        std::string rewritten;
        bool inTag = false;
        CrawlResolver resolver(*this, ExtractFilePath(page));
        for (std::string_view attribute : kScannedAttributes) {
            if (!ScanAttribute(text, rewritten, attribute, inTag, resolver)) {
                if (!Terminating() && cancelRequested_) AbortBuild();
                return;
            }
            text.swap(rewritten);
        }
        StoreDueEntries(position, std::move(text));
        nextEntry_ = position + 1;
    });
}

std::optional<std::string> Build::Resolve(const std::string& pageFolder, const ScannedValue& v) {
    std::string path = Trim(FullPath(UrlToPath(v.value), pageFolder));
    std::string ext = ReferenceExtension(v.value);
    if (InTypeList(typeList_, ext) && ctx_.fs.FileExists(path)) {
        std::string key = UpperAscii(path);
        size_t n;
        auto it = fileIndex_.find(key);
        if (it != fileIndex_.end()) {
            n = it->second;
        } else {
            if (key == outputKey_ || (outputExists_ && ctx_.fs.SameFile(path, outputPath_)))
                throw IoError(kOtherErrorBase, FormatText(ctx_.texts.Text(201), {outputPath_}));
            n = AddToFileList(key);
            std::string e = UpperAscii(Trim(ext));
            if (e == ".HTM" || e == ".HTML") workList_.push_back(n);
        }
        return "?" + std::to_string(n + 1) + v.fragment;
    }
    // A CONTENT value that names no packed file (a description, a character set) is text,
    // not a reference: it stays exactly as it stands.
    if (v.attribute == "CONTENT" && !v.refresh) return std::nullopt;
    size_t colon = v.value.find(':');
    if ((colon != std::string::npos && colon >= 1) || v.value[0] == '*') return std::nullopt;
    if (strict_) unfollowed_.push_back(LowerAscii(scannedPage_) + ": " + v.value + v.fragment);
    return RelativePath(startFolder_, path) + v.fragment;
}

void Build::StoreDueEntries(size_t page, std::string text) {
    bool lastPage = workFront_ == workList_.size();
    size_t last = lastPage ? fileList_.size() - 1 : page;
    for (size_t j = nextEntry_; j <= last; ++j) {
        host_.Pump();
        if (Terminating()) return;
        if (cancelRequested_) {
            AbortBuild();
            return;
        }
        if (j == page)
            StorePageEntry(std::move(text), j);
        else
            StoreFileEntry(j);
        if (cancelRequested_ || buildAborted_) {
            AbortBuild();
            return;
        }
        if (Terminating()) return;
    }
    if (lastPage) {
        endOffset_ = output_->Size();
        ShowOutputSize();
    }
}

}  // namespace quobel
