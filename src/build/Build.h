// One build of the current project into its output file. The driver runs the steps in
// order (overwrite question, reader copy, header, crawl, file table, commit) over its
// stages: the output file, the container writer, the crawl and the entry pipeline. The
// stages record what ends a build in one outcome; the driver reports it and acts on it in
// one place. The output is written to a temporary file beside the target and put in its
// place only when complete, so a failed or cancelled build leaves whatever stood there.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "build/BuildHost.h"
#include "build/BuildOutcome.h"
#include "build/Crawl.h"
#include "build/EntryPacker.h"
#include "build/ErrorReports.h"
#include "build/StageServices.h"
#include "model/ProjectSettings.h"
#include "model/TextIds.h"
#include "platform/CachingFileSystem.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"

namespace quobel {

class ContainerWriter;
class EntryPipeline;
class WorkerPool;
class Messages;
class OutputFile;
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
    // Threads that scan pages and pack entries while the crawl goes on; 0 does both on the
    // build's own thread, one after the other.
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
    // check and ends.
    void RequestCancel() { outcome_.RequestCancel(); }
    bool CancelRequested() const { return outcome_.CancelRequested(); }
    // Whether the build was abandoned: its unfinished output removed and, when it runs in a
    // window, the window closed.
    bool BuildAborted() const { return aborted_; }

    // Entry order: "" or the brand mark, the start page, then every file found; after a
    // finished build the end row "STOP" follows.
    const std::vector<std::string>& FileList() const;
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
    const std::vector<std::string>& UnfollowedReferences() const;

    // The packed files from outside the start page's folder tree, or inside it by name with
    // a link leading out of it: the author sees what the book carries besides the site.
    // The program's own files are not listed.
    const std::vector<OutsideFile>& OutsideFiles() const;
    // One line per such file, in the texts' language: its path, and where a link leads;
    // printable makes each path fit for where it is shown.
    std::vector<std::string> OutsideFileLines(
        const std::function<std::string(const std::string&)>& printable = {}) const;

    // Four letters A-Z drawn anew for every build.
    static std::string MakeBuildTag(Random& random);

  private:
    // The steps; each returns false once the build has ended.
    bool CheckOutputIsNoInput();
    bool AskToOverwrite();
    bool CopyReader();
    bool RunCrawl();
    bool CommitOutput();
    // Reports what ended the build and acts on it: the one place a build ends.
    BuildResult Conclude();
    // Removes the unfinished output and closes an interactive build's window; once.
    void Abort();
    void ShowOutputSize();

    ProjectSettings& settings_;
    BuildContext& ctx_;
    BuildHost& host_;
    // The build looks at each folder once: its look-ups go through a cache made for it,
    // which sees the build's own writes and lives as long as the build (the file list
    // shown after it is named from it too, hence mutable).
    mutable CachingFileSystem fs_;
    BuildOutcome outcome_;
    StageServices services_;
    bool strict_ = false;
    bool aborted_ = false;

    std::string outputPath_;  // the target, full path
    uint64_t finalSize_ = 0;
    std::unique_ptr<OutputFile> out_;
    std::unique_ptr<ContainerWriter> container_;
    // The threads that scan pages and pack entries, shared by the crawl and the pipeline;
    // none when the build runs on its own thread alone.
    std::unique_ptr<WorkerPool> pool_;
    std::unique_ptr<Crawl> crawl_;
    std::unique_ptr<EntryPipeline> pipeline_;
};

}  // namespace quobel
