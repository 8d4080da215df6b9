// One build of the current project into its output file: the driver, the reader copy,
// the container writers, the crawl and the entry packing share this state. The output is
// written to a temporary file beside the target and renamed over it only when complete,
// so a failed or cancelled build leaves whatever stood there before.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "build/BuildHost.h"
#include "build/CrawlLists.h"
#include "build/EntryPacker.h"
#include "build/ErrorReports.h"
#include "build/OutputFile.h"
#include "build/PageScanAhead.h"
#include "build/PageScanner.h"
#include "model/ProjectSettings.h"
#include "model/TextIds.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"

namespace quobel {

class Messages;
class Random;
class Texts;

// The program folder holds two readers: QbkView.exe, the Windows program that stand-alone
// outputs begin with, and qbkview, the Linux program that opens books here (Help, Execute,
// a double-click) and can begin a Linux stand-alone output.
inline constexpr const char* kReaderProgram = "QbkView.exe";
inline constexpr const char* kLinuxReaderProgram = "qbkview";

// The services a build uses.
struct BuildContext {
    FileSystem& fs;
    Messages& messages;
    const Texts& texts;
    Random& random;
    ErrorReporter& reporter;
    std::string programFolder;  // Windows form, with a trailing "\"
    // Threads that pack entries while the crawl goes on; 0 packs them on the build's own
    // thread, one after the other.
    unsigned workers = EntryPacker::DefaultWorkers();
    // When set (from SOURCE_DATE_EPOCH), the archives' member times and the build tag are
    // derived from it, so that two builds of one project give the same bytes.
    std::optional<int64_t> sourceDateEpoch = SourceDateEpoch();
    // The reader that a stand-alone output begins with: the Windows one, or the Linux one
    // when the author asks for it (quobel /c --linux-exe).
    std::string readerProgram = kReaderProgram;
};

enum class BuildResult { Finished, Declined, Cancelled, Failed };

// The message for a missing reader program: titled text 137, text 56 naming it, and, when
// a reason is given, an empty line and that text (what the reader was needed for).
void ReportReaderMissing(Messages& messages, const Texts& texts,
                         std::optional<TextId> reason = std::nullopt,
                         const std::string& program = kReaderProgram);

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

    // Entry order: "" or the brand mark, the start page, then every file found; after a
    // finished build the end row "STOP" follows.
    const std::vector<std::string>& FileList() const { return lists_.Files(); }
    // The file-list window's lines: "n<TAB>path" in lower case from the start page on.
    std::vector<std::string> FileListLines() const;
    // The output file that was written (the target path, as the host names it).
    const std::string& OutputPath() const { return outputPath_; }
    uint64_t OutputSize() const { return finalSize_; }

    // A strict build fails, before anything is written over the output, when a page holds a
    // reference that the crawl rewrites as an unpacked path (a missing file, or a type the
    // project does not embed): in a book such a link leads nowhere. It reports them all.
    void FailOnUnfollowedReferences(bool on) { strict_ = on; }
    // Of a strict build: "page: reference" for every reference it could not follow, in the
    // order found (pages in lower case, references as written).
    const std::vector<std::string>& UnfollowedReferences() const { return unfollowed_; }

    // A packed file from outside the start page's folder tree, or one inside it by name that
    // a link leads out of it (linkTarget then says where it really lies): the author sees
    // what the book carries besides the site. The program's own files are not listed.
    struct OutsideFile {
        std::string path;        // as the host names it
        std::string linkTarget;  // empty unless a link leads out of the tree
    };
    const std::vector<OutsideFile>& OutsideFiles() const { return outside_; }
    // One line per such file, in the texts' language: its path, and where a link leads;
    // printable makes each path fit for where it is shown.
    std::vector<std::string> OutsideFileLines(
        const std::function<std::string(const std::string&)>& printable = {}) const;

    // Four letters A-Z drawn anew for every build.
    static std::string MakeBuildTag(Random& random);

  private:
    friend class CrawlResolver;
    // Thrown to end a build early; caught once, in BuildOutput.
    struct Stop {};
    // Lets the user interface run, then goes on, or ends the build when it was cancelled or
    // the program is quitting.
    void Poll();
    bool Terminating();
    // Runs one build step; a failure is reported by its kind (point names the step), the
    // build is abandoned and ends.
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
    void Append(std::string_view bytes);
    // Crawl.
    void CrawlProject(const std::string& startFile);
    void ScanPage(size_t position);
    // Starts the scans of listed pages ahead of the crawl while there is room.
    void StartScansAhead();
    // A page scanned ahead with its entry numbers in place; nothing when the crawl sees a
    // file otherwise than the scan did (it changed meanwhile), and the page is scanned in order.
    std::optional<std::string> NumberEntries(const ScannedPage& scanned, const std::string& page);
    std::string ScanInOrder(const std::string& page);
    // The text that replaces a value found in a page of pageFolder, or nothing to leave it.
    std::optional<std::string> Resolve(const std::string& pageFolder, const ScannedValue& v);
    // The entry position of the file at path when it is packed (listed now when it is new).
    std::optional<size_t> PackedPosition(const std::string& path, std::string_view reference);
    // path with its folder named as the crawl first reached that folder: a folder reached
    // again through a link (a loop "a -> .") is not entered again under a new name.
    std::string FirstFolderName(const std::string& path);
    void CheckStorableName(const std::string& key);
    // Lists the packed file path (upper-cased key) in outside_ when it lies outside the start
    // page's folder tree.
    void NoteOutside(const std::string& key, const std::string& path);
    // Entry packing: entries are submitted in file-list order as they become known (a page
    // once it is scanned) and appended in that order as they come back packed.
    void SubmitDueEntries();
    bool AppendNextEntry(std::chrono::milliseconds wait);
    void AppendReadyEntries();
    void StoreThrough(size_t position);
    void ShowOutputSize();
    void ShowCurrentFile(const std::string& path);

    ProjectSettings& settings_;
    BuildContext& ctx_;
    BuildHost& host_;

    bool cancelRequested_ = false;
    bool buildAborted_ = false;

    std::string outputPath_;  // the target, full path
    std::unique_ptr<OutputFile> out_;
    uint64_t tableOffsetPosition_ = 0;
    uint64_t finalSize_ = 0;

    std::vector<std::string> typeList_;
    CrawlLists lists_;
    std::string startFolder_;
    std::optional<std::string> startFolderReal_;  // where it really lies, links resolved
    std::vector<OutsideFile> outside_;
    // Upper-cased full paths of referenced files found missing, so that each is asked once.
    std::unordered_set<std::string> missing_;
    // Folders by identity with the first name each was reached under, and the upper-cased
    // folder names asked so far with that first name.
    std::map<FileSystem::FolderId, std::string> folderByIdentity_;
    std::unordered_map<std::string, std::string> folderFirstName_;
    std::unique_ptr<EntryPacker> packer_;
    std::unique_ptr<ExistenceCache> existence_;
    std::unique_ptr<ScanRules> scanRules_;
    std::unique_ptr<PageScanAhead> scanAhead_;
    size_t submitted_ = 0;  // entries before this position are submitted
    std::unordered_map<size_t, std::string> pageTexts_;  // scanned pages not yet submitted
    std::vector<bool> pageEntry_;  // per submitted entry: a page text (else a file from disk)
    size_t lastScanned_ = 0;       // the page scanned last (0: none yet)
    bool strict_ = false;
    std::vector<std::string> unfollowed_;
    std::string scannedPage_;  // the page the crawl scans, for the strict report
};

// The output size text: bytes / 1024, fraction dropped, followed by " KB".
std::string OutputSizeText(uint64_t bytes);

}  // namespace quobel
