// One build of the current project into its output file: the driver, the reader copy,
// the container writers, the crawl and the entry packing share this state. The output is
// written to a temporary file beside the target and renamed over it only when complete,
// so a failed or cancelled build leaves whatever stood there before.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "build/BuildHost.h"
#include "build/ErrorReports.h"
#include "build/PageScanner.h"
#include "model/ProjectSettings.h"

namespace quobel {

class FileSystem;
class Messages;
class OutputStream;
class Random;
class Texts;

// The services a build uses.
struct BuildContext {
    FileSystem& fs;
    Messages& messages;
    const Texts& texts;
    Random& random;
    ErrorReporter& reporter;
    std::string programFolder;  // Windows form, with a trailing "\"
};

enum class BuildResult { Finished, Declined, Cancelled, Failed };

inline constexpr const char* kReaderProgram = "QbkView.exe";

// The message for a missing reader program: titled text 137, text 56 naming it, and, when
// reasonId is not 0, an empty line and that text (what the reader was needed for).
void ReportReaderMissing(Messages& messages, const Texts& texts, int reasonId = 0);

class Build {
  public:
    Build(ProjectSettings& settings, BuildContext& context, BuildHost& host);
    ~Build();

    // Runs the whole build and returns when it has ended.
    BuildResult BuildOutput();
    // What Cancel, Esc and closing the build window do: the build notices it at its next
    // check and ends through AbortBuild.
    void RequestCancel() { cancelRequested_ = true; }
    bool CancelRequested() const { return cancelRequested_; }
    bool BuildAborted() const { return buildAborted_; }
    // Ends a failed or cancelled build: removes the unfinished output; only the first call acts.
    void AbortBuild();
    // A strict build fails, before anything is written over the output, when a page holds a
    // reference that the crawl rewrites as an unpacked path (a missing file, or a type the
    // project does not embed): in a book such a link leads nowhere. It reports them all.
    void FailOnUnfollowedReferences(bool on) { strict_ = on; }
    // Of a strict build: "page: reference" for every reference it could not follow, in the
    // order found (pages in lower case, references as written).
    const std::vector<std::string>& UnfollowedReferences() const { return unfollowed_; }

    // Entry order: "" or the brand mark, the start page, then every file found; after a
    // finished build the end row "STOP" follows.
    const std::vector<std::string>& FileList() const { return fileList_; }
    // The file-list window's lines: "n<TAB>path" in lower case from the start page on.
    std::vector<std::string> FileListLines() const;
    // The output file that was written (the target path, as the host names it).
    const std::string& OutputPath() const { return outputPath_; }
    uint64_t OutputSize() const { return finalSize_; }

    // Four letters A-Z drawn anew for every build.
    static std::string MakeBuildTag(Random& random);

  private:
    friend class CrawlResolver;
    bool Terminating();
    // Runs one build step with the three-way failure handling; point names the step.
    void Guarded(int point, const std::function<void()>& body);

    // Driver steps.
    bool CheckOutputIsNoInput();
    void CopyReader();
    void OpenOutput();
    void CommitOutput();
    void DiscardOutput();
    // Container.
    void WriteHeader();
    void WriteFileTable();
    // Crawl.
    void CrawlProject(const std::string& startFile);
    void ScanPage();
    void StoreDueEntries(size_t page, std::string text);
    std::optional<std::string> Resolve(const std::string& pageFolder, const ScannedValue& v);
    size_t AddToFileList(const std::string& key);
    // Entry packing.
    void StorePageEntry(std::string text, size_t position);
    void StoreFileEntry(size_t position);
    bool PackEntry(std::string& data);
    void AppendEntry(const std::string& archive, size_t position);
    void ShowOutputSize();
    void ShowCurrentFile(const std::string& path);

    ProjectSettings& settings_;
    BuildContext& ctx_;
    BuildHost& host_;

    bool cancelRequested_ = false;
    bool buildAborted_ = false;

    std::unique_ptr<OutputStream> output_;
    std::string outputPath_;  // the target, full path
    std::string outputKey_;   // its upper-cased full path
    std::string tempPath_;    // where the output is written until it is complete
    uint64_t tableOffsetPosition_ = 0;
    uint64_t finalSize_ = 0;

    std::vector<std::string> fileList_;
    std::unordered_map<std::string, size_t>
        fileIndex_;  // upper-cased key -> first position (0-based)
    std::vector<std::optional<uint64_t>> offsets_;
    std::vector<std::string> checksums_;
    std::vector<std::string> typeList_;
    std::vector<size_t> workList_;  // positions of pages still to be scanned
    size_t workFront_ = 0;
    size_t nextEntry_ = 0;    // 0-based position of the next entry to store
    uint64_t endOffset_ = 0;  // where the entry data ends
    bool outputExists_ = false;
    std::string startFolder_;
    bool strict_ = false;
    std::vector<std::string> unfollowed_;
    std::string scannedPage_;  // the page the crawl scans, for the strict report
};

// The output size text: bytes / 1024, fraction dropped, followed by " KB".
std::string OutputSizeText(uint64_t bytes);

}  // namespace quobel
