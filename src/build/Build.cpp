// The build driver: the steps of a build in order, and the one place where a build ends.
#include "build/Build.h"

#include "build/Container.h"
#include "build/ContainerWriter.h"
#include "build/EntryPipeline.h"
#include "build/OutputFile.h"
#include "build/TypeList.h"
#include "build/WorkerPool.h"
#include "model/PresentationOptions.h"
#include "model/Texts.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Strings.h"

namespace quobel {

// The references are kept, not copied; services_ is handed fs_ and outcome_ as set just above it
// in this list, so the crawl and the pipeline report through the same outcome as the driver.
Build::Build(ProjectSettings& settings, BuildContext& context, BuildHost& host)
    : settings_(settings),
      ctx_(context),
      host_(host),
      fs_(context.fs),
      outcome_(host, context.reporter),
      services_{fs_, context.texts, host, outcome_} {}

// The pipeline was built on the crawl's lists, so it goes first. Any output file that was made is
// then discarded on every way out, including an exception thrown during the build.
Build::~Build() {
    pipeline_.reset();
    crawl_.reset();
    if (out_) out_->Discard();
}

// Four capital letters. If Below(26) gives 0, 2, 25 and 1, the tag is "ACZB".
std::string Build::MakeBuildTag(Random& random) {
    std::string tag;
    for (int i = 0; i < 4; ++i) tag += static_cast<char>('A' + random.Below(26));
    return tag;
}

// Each step runs only if the one before it succeeded. Whatever happens, Conclude decides the
// result, so a refused or declined build also passes through it.
BuildResult Build::BuildOutput() {
    outputPath_ = FullPath(Trim(settings_.OutputFile));
    host_.ShowOutputFile(fs_.DisplayPath(LowerAscii(outputPath_)));
    out_ = std::make_unique<OutputFile>(fs_, outputPath_);

    if (CheckOutputIsNoInput() && AskToOverwrite()) {
        // With a fixed source date, the tag is drawn from a generator seeded with that date. Two
        // builds with the same date then get the same tag.
        if (ctx_.sourceDateEpoch) {
            SeededRandom fixed(static_cast<uint64_t>(*ctx_.sourceDateEpoch));
            settings_.BuildTag = MakeBuildTag(fixed);
        } else {
            settings_.BuildTag = MakeBuildTag(ctx_.random);
        }
        ShowOutputSize();
        const OutputKind kind = OutputKindOf(settings_.OutputType.str());
        container_ = std::make_unique<ContainerWriter>(*out_);
        // Only an Exe output starts as a copy of the reader program. The short-circuit keeps the
        // output from being opened when that copy fails, and keeps the header from being written
        // when opening fails.
        if ((kind != OutputKind::Exe || CopyReader()) &&
            outcome_.Run(kPointBuildOutput, [&] { out_->Open(); }) &&
            outcome_.Run(kPointWriteHeader, [&] { container_->WriteHeader(settings_); })) {
            ShowOutputSize();
            // A stop recorded during the earlier steps keeps the crawl from starting; Conclude
            // still clears the busy state.
            if (outcome_.Going()) {
                host_.SetBusy(true);
                RunCrawl();
            }
        }
    }
    return Conclude();
}

// Writing the output over the project file, the start page, the brand mark or a page of the
// project would destroy the author's own file; such a build is refused before anything is
// written. A project made by someone else may name itself as its output.
bool Build::CheckOutputIsNoInput() {
    // A path is compared in both its full and its upper-case form. An empty or blank setting never
    // clashes.
    auto clashes = [&](const std::string& input) {
        std::string t = Trim(input);
        if (t.empty()) return false;
        std::string full = FullPath(t);
        return out_->IsTarget(full, UpperAscii(full));
    };
    // The project file is named as such: the author may not know that a project can name
    // itself as its output.
    const bool project = clashes(settings_.ProjectFileName);
    if (!project && !clashes(settings_.StartFile) && !clashes(settings_.BrandMarkFile)) return true;
    // The message depends on which input clashed. The project file gets its own wording, and the
    // start page and brand mark share the other.
    outcome_.Record(BuildEnd::Refused, 0,
                    FormatText(ctx_.texts.Text(project ? TextId::OutputIsOwnProject
                                                       : TextId::OutputIsProjectFile),
                               {fs_.DisplayPath(outputPath_)}));
    return false;
}

bool Build::AskToOverwrite() {
    // Batch builds and outputs that did not exist before never ask.
    if (settings_.BatchBuild || !out_->Existed()) return true;
    std::string question = FormatText(ctx_.texts.Text(TextId::OverwriteQuestion),
                                      {fs_.DisplayPath(Trim(settings_.OutputFile))});
    if (ctx_.messages.Show("Quobel", question, MessageIcon::Question, MessageButtons::YesNo) ==
        MessageAnswer::Yes)
        return true;
    // Declined is handled apart in Conclude: the window closes and no Abort runs.
    outcome_.Record(BuildEnd::Declined);
    return false;
}

void ReportReaderMissing(Messages& messages, const Texts& texts, std::optional<TextId> reason,
                         const std::string& program) {
    std::string text = FormatText(texts.Text(TextId::FileCouldNotBeFound), {program});
    if (reason) text += "\r\n\r\n" + texts.Text(*reason);
    messages.Show(texts.Text(TextId::ReaderNotFound), text, MessageIcon::Error, MessageButtons::Ok);
}

bool Build::CopyReader() {
    // The two strings are joined directly, with no separator added between them.
    std::string reader = ctx_.programFolder + ctx_.readerProgram;
    if (!fs_.FileExists(reader)) {
        outcome_.Record(BuildEnd::ReaderMissing);
        return false;
    }
    // A reader that cannot be read is not the output's fault: it is named as the cause.
    try {
        out_->StartWithCopyOf(reader);
    } catch (const ReadError& e) {
        outcome_.Record(
            BuildEnd::OutputError, 1,
            FormatText(ctx_.texts.Text(TextId::ReaderUnreadable), {ctx_.readerProgram}) + "\r\n" +
                e.what());
    } catch (...) {
        // Any other failure counts as a failure of the output at the build-output point.
        outcome_.RecordFailure(std::current_exception(), kPointBuildOutput);
    }
    // The result follows the outcome, so both catch branches return false.
    return !outcome_.Ended();
}

// The crawl hands each page to the pipeline once it is numbered. When a page fails, every
// entry before it is stored first: of two failures the build reports the one first in
// file-list order, whatever the threads did.
bool Build::RunCrawl() {
    // Upper-cased like the names the output compares against.
    const std::string startFile = UpperAscii(FullPath(Trim(settings_.StartFile)));
    // With no workers, no pool is made and the crawl and pipeline get a null pool.
    if (ctx_.workers > 0) pool_ = std::make_unique<WorkerPool>(ctx_.workers);
    crawl_ = std::make_unique<Crawl>(services_, *out_, ctx_.programFolder,
                                     BuildTypeList(settings_.FileTypes), strict_, pool_.get());
    pipeline_ = std::make_unique<EntryPipeline>(services_, crawl_->Lists(), *container_,
                                                pool_.get(), ctx_.sourceDateEpoch);
    const std::string brand = Trim(settings_.BrandMarkFile);
    const bool hasBrand = !brand.empty() && fs_.FileExists(brand);
    if (!outcome_.Run(kPointBuildOutput,
                      [&] { crawl_->Begin(hasBrand ? FullPath(brand) : "", startFile); }))
        return false;
    // Entry 0 is the brand-mark slot; it is always stored, empty when there is no brand mark.
    if (!hasBrand) pipeline_->SetText(0, "");  // entry 1 is then an empty member
    // Entry 0 is stored before any page is scanned.
    if (!pipeline_->StoreThrough(0)) return false;

    while (crawl_->WorkLeft()) {
        std::optional<Crawl::Page> page = crawl_->ScanNext();
        if (!page) return false;
        if (page->failure) {
            // For example, when the page at position 5 fails, entries 0 to 4 are stored first. A
            // failure among them is recorded before this one.
            pipeline_->StoreThrough(page->position - 1);
            outcome_.RecordFailure(page->failure, kPointScanPage);
            return false;
        }
        // A delivered page may complete a run of entries that can now be appended; either step
        // failing ends the crawl.
        if (!pipeline_->Deliver(page->position, std::move(page->text)) || !pipeline_->AppendReady())
            return false;
    }
    crawl_->Finish();
    // Size() - 1 is the last index, so every entry is stored before the file table is written.
    if (!pipeline_->StoreThrough(crawl_->Lists().Size() - 1)) return false;
    ShowOutputSize();
    if (!outcome_.Run(kPointWriteFileTable,
                      [&] { container_->WriteFileTable(crawl_->Lists().Files()); }))
        return false;
    // The end row is added after the table is written, so the table does not contain it;
    // FileListLines skips it.
    crawl_->Lists().AddEndRow();
    ShowOutputSize();
    return true;
}

// The size is taken after any web-book conversion and before Commit, so the finished report shows
// the final file.
bool Build::CommitOutput() {
    return outcome_.Run(kPointBuildOutput, [&] {
        out_->Close();
        if (OutputKindOf(settings_.OutputType.str()) == OutputKind::WebBook) {
            out_->MakeWebBook();
            ShowOutputSize();
        }
        finalSize_ = out_->Size();
        out_->Commit();
    });
}

// Everything that uses worker threads is released before any message or report is shown.
BuildResult Build::Conclude() {
    host_.SetBusy(false);
    // The workers stop before anything is shown: nothing runs on after the build's end.
    pipeline_.reset();
    if (crawl_) crawl_->Finish();
    pool_.reset();
    container_.reset();
    // Unfollowed references stop the build: the output is not committed, a warning lists them, and
    // the file is discarded.
    if (!outcome_.Ended() && crawl_ && !crawl_->Unfollowed().empty()) {
        std::string text = ctx_.texts.Text(TextId::UnpackableReferences);
        for (const std::string& line : crawl_->Unfollowed()) text += "\n" + line;
        outcome_.Record(BuildEnd::Unfollowed, 0, text);
    }
    if (!outcome_.Ended() && CommitOutput()) {
        host_.ShowFinished(UpperAscii(ctx_.texts.Text(TextId::Finished)) + " !!!");
        return BuildResult::Finished;
    }
    const BuildStop& stop = outcome_.Stop();
    switch (stop.kind) {
        // Running reaches the common abort below.
        case BuildEnd::Running:
            break;
        case BuildEnd::Declined:
            host_.CloseWindow();
            return BuildResult::Declined;
        case BuildEnd::Cancelled:
            Abort();
            return BuildResult::Cancelled;
        // Discarded without CloseWindow.
        case BuildEnd::Quitting:
            // The program is ending: the window goes with it.
            out_->Discard();
            return BuildResult::Failed;
        case BuildEnd::Refused:
        case BuildEnd::Unfollowed:
            ctx_.messages.Show("Quobel", stop.message, MessageIcon::Warning, MessageButtons::Ok);
            break;
        case BuildEnd::ReaderMissing:
            ReportReaderMissing(ctx_.messages, ctx_.texts, std::nullopt, ctx_.readerProgram);
            break;
        case BuildEnd::OutputError:
            ctx_.reporter.ReportOutputFileError(stop.code, stop.message);
            break;
        case BuildEnd::Fatal:
            ctx_.reporter.ReportFatalError(stop.message, stop.point);
            break;
    }
    // Every failure other than Declined, Cancelled and Quitting ends here, after its message.
    Abort();
    return BuildResult::Failed;
}

void Build::Abort() {
    // The guard makes a second call harmless.
    if (aborted_) return;
    aborted_ = true;
    out_->Discard();
    // A batch build has no window to close.
    if (!settings_.BatchBuild) host_.CloseWindow();
}

const std::vector<std::string>& Build::FileList() const {
    // The static empty list keeps the returned reference valid before a crawl exists.
    static const std::vector<std::string> kNone;
    return crawl_ ? crawl_->Lists().Files() : kNone;
}

std::vector<std::string> Build::FileListLines() const {
    std::vector<std::string> lines;
    const std::vector<std::string>& files = FileList();
    size_t n = 0;
    // From the start page on; the brand-mark slot is not listed.
    for (size_t i = 1; i < files.size(); ++i) {
        if (i + 1 == files.size() && files[i] == kEndRowName) break;
        lines.push_back(std::to_string(++n) + "\t" + fs_.DisplayPath(LowerAscii(files[i])));
    }
    return lines;
}

const std::vector<std::string>& Build::UnfollowedReferences() const {
    static const std::vector<std::string> kNone;
    return crawl_ ? crawl_->Unfollowed() : kNone;
}

const std::vector<OutsideFile>& Build::OutsideFiles() const {
    static const std::vector<OutsideFile> kNone;
    return crawl_ ? crawl_->Outside() : kNone;
}

std::vector<std::string> Build::OutsideFileLines(
    const std::function<std::string(const std::string&)>& printable) const {
    // Without printable, paths are shown as they are.
    auto shown = [&](const std::string& path) { return printable ? printable(path) : path; };
    std::vector<std::string> lines;
    for (const OutsideFile& f : OutsideFiles())
        lines.push_back(f.linkTarget.empty() ? shown(f.path)
                                             : FormatText(ctx_.texts.Text(TextId::LinkLeadsTo),
                                                          {shown(f.path), shown(f.linkTarget)}));
    return lines;
}

void Build::ShowOutputSize() {
    // Reports the current size through the build's services, so the host shows it.
    services_.ShowSize(out_->Size());
}

}  // namespace quobel
