// The build driver: overwrite question, build tag, type list, reader copy, output file,
// header, crawl; and the one way a build ends early, AbortBuild.
#include "build/Build.h"

#include <algorithm>
#include <typeinfo>

#include "build/Container.h"
#include "build/TypeList.h"
#include "model/PresentationOptions.h"
#include "model/Texts.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Strings.h"

namespace quobel {

Build::Build(ProjectSettings& settings, BuildContext& context, BuildHost& host)
    : settings_(settings), ctx_(context), host_(host) {}

Build::~Build() {
    scanAhead_.reset();
    packer_.reset();
    DiscardOutput();
}

std::string OutputSizeText(uint64_t bytes) {
    return std::to_string(bytes / 1024) + " KB";
}

std::string Build::MakeBuildTag(Random& random) {
    std::string tag;
    for (int i = 0; i < 4; ++i) tag += static_cast<char>('A' + random.Below(26));
    return tag;
}

bool Build::Terminating() {
    return host_.Terminating() || ctx_.reporter.TerminateRequested();
}

void Build::Poll() {
    host_.Pump();
    if (Terminating() || cancelRequested_) throw Stop{};
}

BuildResult Build::BuildOutput() {
    outputPath_ = FullPath(Trim(settings_.OutputFile));
    host_.ShowOutputFile(ctx_.fs.DisplayPath(LowerAscii(outputPath_)));
    lists_.Clear();
    unfollowed_.clear();
    out_ = std::make_unique<OutputFile>(ctx_.fs, outputPath_);

    if (!CheckOutputIsNoInput()) {
        AbortBuild();
        return BuildResult::Failed;
    }
    if (!settings_.BatchBuild && out_->Existed()) {
        std::string question = FormatText(ctx_.texts.Text(TextId::OverwriteQuestion),
                                          {ctx_.fs.DisplayPath(Trim(settings_.OutputFile))});
        if (ctx_.messages.Show("Quobel", question, MessageIcon::Question, MessageButtons::YesNo) !=
            MessageAnswer::Yes) {
            host_.CloseWindow();
            return BuildResult::Declined;
        }
    }
    if (ctx_.sourceDateEpoch) {
        SeededRandom fixed(static_cast<uint64_t>(*ctx_.sourceDateEpoch));
        settings_.BuildTag = MakeBuildTag(fixed);
    } else {
        settings_.BuildTag = MakeBuildTag(ctx_.random);
    }
    typeList_ = BuildTypeList(settings_.FileTypes);
    host_.ShowOutputSize(OutputSizeText(0));

    try {
        Guarded(kPointBuildOutput, [&] {
            if (OutputKindOf(settings_.OutputType.str()) == OutputKind::Exe) CopyReader();
            OpenOutput();
            WriteHeader();
            Poll();
            host_.SetBusy(true);
            CrawlProject(UpperAscii(FullPath(Trim(settings_.StartFile))));
        });
    } catch (const Stop&) {
    }
    host_.SetBusy(false);
    scanAhead_.reset();  // workers still busy stop at their next check
    packer_.reset();
    typeList_.clear();
    missing_.clear();
    pageTexts_.clear();

    if (Terminating()) {
        DiscardOutput();
        return BuildResult::Failed;
    }
    if (cancelRequested_) {
        AbortBuild();
        return BuildResult::Cancelled;
    }
    if (buildAborted_) return BuildResult::Failed;
    if (!unfollowed_.empty()) {
        std::string text = ctx_.texts.Text(TextId::UnpackableReferences);
        for (const std::string& line : unfollowed_) text += "\n" + line;
        ctx_.messages.Show("Quobel", text, MessageIcon::Warning, MessageButtons::Ok);
        AbortBuild();
        return BuildResult::Failed;
    }
    try {
        Guarded(kPointBuildOutput, [&] { CommitOutput(); });
    } catch (const Stop&) {
        return BuildResult::Failed;
    }
    host_.ShowFinished(UpperAscii(ctx_.texts.Text(TextId::Finished)) + " !!!");
    return BuildResult::Finished;
}

// Writing the output over the project file, the start page, the brand mark or a page of the
// project would destroy the author's own file; such a build is refused before anything is
// written. A project made by someone else may name itself as its output.
bool Build::CheckOutputIsNoInput() {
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
    ctx_.messages.Show("Quobel",
                       FormatText(ctx_.texts.Text(project ? TextId::OutputIsOwnProject
                                                          : TextId::OutputIsProjectFile),
                                  {ctx_.fs.DisplayPath(outputPath_)}),
                       MessageIcon::Warning, MessageButtons::Ok);
    return false;
}

void ReportReaderMissing(Messages& messages, const Texts& texts, std::optional<TextId> reason,
                         const std::string& program) {
    std::string text = FormatText(texts.Text(TextId::FileCouldNotBeFound), {program});
    if (reason) text += "\r\n\r\n" + texts.Text(*reason);
    messages.Show(texts.Text(TextId::ReaderNotFound), text, MessageIcon::Error, MessageButtons::Ok);
}

void Build::CopyReader() {
    std::string reader = ctx_.programFolder + ctx_.readerProgram;
    if (!ctx_.fs.FileExists(reader)) {
        ReportReaderMissing(ctx_.messages, ctx_.texts, std::nullopt, ctx_.readerProgram);
        AbortBuild();
        throw Stop{};
    }
    // Each cause is named: a reader that cannot be read is not the output's fault, and a
    // full disk is not a denied access.
    try {
        out_->StartWithCopyOf(reader);
        return;
    } catch (const ReadError& e) {
        ctx_.reporter.ReportOutputFileError(
            1, FormatText(ctx_.texts.Text(TextId::ReaderUnreadable), {ctx_.readerProgram}) +
                   "\r\n" + e.what());
    } catch (const IoError& e) {
        ctx_.reporter.ReportOutputFileError(e.code(), e.what());
    } catch (const CreateFileError& e) {
        ctx_.reporter.ReportOutputFileError(1, e.what());
    }
    AbortBuild();
    throw Stop{};
}

void Build::OpenOutput() {
    out_->Open();
}

void Build::Append(std::string_view bytes) {
    out_->Append(bytes);
}

void Build::CommitOutput() {
    out_->Close();
    if (OutputKindOf(settings_.OutputType.str()) == OutputKind::WebBook) {
        out_->MakeWebBook();
        ShowOutputSize();
    }
    finalSize_ = out_->Size();
    out_->Commit();
}

void Build::DiscardOutput() {
    if (out_) out_->Discard();
}

void Build::AbortBuild() {
    if (buildAborted_) return;
    buildAborted_ = true;
    DiscardOutput();
    if (!settings_.BatchBuild) host_.CloseWindow();
}

void Build::Guarded(int point, const std::function<void()>& body) {
    try {
        body();
        return;
    } catch (const Stop&) {
        throw;
    } catch (const IoError& e) {
        host_.SetBusy(false);
        ctx_.reporter.ReportOutputFileError(e.code(), e.what());
    } catch (const CreateFileError& e) {
        host_.SetBusy(false);
        ctx_.reporter.ReportOutputFileError(1, e.what());
    } catch (const std::exception& e) {
        host_.SetBusy(false);
        ctx_.reporter.ReportFatalError(e.what(), typeid(e).name(), point);
    }
    // The first failure ends the build: nothing runs after it that could fail and report
    // again.
    AbortBuild();
    throw Stop{};
}

std::vector<std::string> Build::FileListLines() const {
    std::vector<std::string> lines;
    size_t first = 1;  // the start page; the brand-mark slot is not listed
    size_t n = 0;
    const auto& files = lists_.Files();
    for (size_t i = first; i < files.size(); ++i) {
        if (i + 1 == files.size() && files[i] == "STOP") break;
        lines.push_back(std::to_string(++n) + "\t" + ctx_.fs.DisplayPath(LowerAscii(files[i])));
    }
    return lines;
}

std::vector<std::string> Build::OutsideFileLines(
    const std::function<std::string(const std::string&)>& printable) const {
    auto shown = [&](const std::string& path) { return printable ? printable(path) : path; };
    std::vector<std::string> lines;
    for (const OutsideFile& f : outside_)
        lines.push_back(f.linkTarget.empty() ? shown(f.path)
                                             : FormatText(ctx_.texts.Text(TextId::LinkLeadsTo),
                                                          {shown(f.path), shown(f.linkTarget)}));
    return lines;
}

void Build::ShowOutputSize() {
    host_.ShowOutputSize(OutputSizeText(out_->Size()));
}

void Build::ShowCurrentFile(const std::string& path) {
    host_.ShowCurrentFile(ctx_.fs.DisplayPath(LowerAscii(path)));
}

}  // namespace quobel
