// How a build ends when it is declined, cancelled or fails: one message at most, and never
// a broken output or a lost earlier one.
#include <algorithm>
#include <functional>
#include <stdexcept>

#include "build/BuildFixture.h"
#include "build/BuildOutcome.h"
#include "model/Texts.h"
#include "platform/Errors.h"

namespace quobel::test {
namespace {

// Every case runs with the entries packed on the build's own thread and on two workers.
class BuildOutcomeTest : public BuildFixture, public ::testing::WithParamInterface<unsigned> {
  protected:
    void SetUp() override {
        context.workers = GetParam();
        std::string index = "<a href=\"b.htm\">";
        for (int i = 0; i < 20; ++i) index += "<img src=\"p" + std::to_string(i) + ".gif\">";
        fs.AddFile("C:\\Web\\index.htm", index);
        fs.AddFile("C:\\Web\\b.htm", "<a href=\"c.htm\"><img src=\"p1.gif\">");
        fs.AddFile("C:\\Web\\c.htm", "<p>c</p>");
        for (int i = 0; i < 20; ++i)
            fs.AddFile("C:\\Web\\p" + std::to_string(i) + ".gif", std::string(5000, 'a' + i));
        fs.AddFile("C:\\out\\site.qbk", "earlier output");
    }
    // The output folder holds the earlier output and nothing else.
    void ExpectEarlierOutputIntact() {
        EXPECT_TRUE(fs.ReadFile("C:\\out\\site.qbk") == "earlier output")
            << "the earlier output was replaced";
        EXPECT_EQ(FilesIn("C:\\OUT").size(), 1u) << "a temporary file was left behind";
    }
};

TEST_P(BuildOutcomeTest, CancelAtAnyPointLeavesNoOutputAndNoMessage) {
    RunBuild();
    const long total = host.pumps;
    const size_t shown = host.currentFiles.size();
    ASSERT_GT(shown, 20u);
    auto cancelled = [&](const std::function<bool(long)>& now, const std::string& where) {
        fs.AddFile("C:\\out\\site.qbk", "earlier output");
        host = RecordingHost();
        host.onPump = [&](long n) {
            if (!build->CancelRequested() && now(n)) build->RequestCancel();
        };
        settings.BatchBuild = false;
        messages.answers = {MessageAnswer::Yes};  // overwrite the earlier output
        EXPECT_EQ(RunBuild(), BuildResult::Cancelled) << where;
        ExpectEarlierOutputIntact();
        EXPECT_TRUE(build->BuildAborted()) << where;
        EXPECT_EQ(host.closed, 1) << "an interactive build closes its window; " << where;
    };
    // On one thread every pump is a point of its own; with workers the pumps while waiting
    // depend on timing, so the points are the files shown (each scanned or submitted file).
    if (GetParam() == 0) {
        for (long at = 1; at < total; ++at)
            cancelled([at](long n) { return n == at; },
                      "at pump " + std::to_string(at) + " of " + std::to_string(total));
    }
    for (size_t k = 1; k < shown; ++k)
        cancelled([&, k](long) { return host.currentFiles.size() >= k; },
                  "after file " + std::to_string(k));
    // Only the overwrite questions were asked.
    for (const auto& call : messages.calls) EXPECT_EQ(call.buttons, MessageButtons::YesNo);
}

TEST_P(BuildOutcomeTest, OverwriteQuestionAnsweredNoWritesNothing) {
    settings.BatchBuild = false;
    messages.answers = {MessageAnswer::No};
    EXPECT_EQ(RunBuild(), BuildResult::Declined);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(
        messages.calls[0].text,
        "File 'C:\\out\\site.qbk' already exists.\nDo you want to overwrite the existing file?");
    ExpectEarlierOutputIntact();
    EXPECT_EQ(host.closed, 1);

    messages.answers = {MessageAnswer::Yes};
    EXPECT_EQ(RunBuild(), BuildResult::Finished);
    Members();
    EXPECT_EQ(FilesIn("C:\\OUT").size(), 1u);
}

TEST_P(BuildOutcomeTest, WriteFailuresAreReportedOnceByTheirCause) {
    const struct {
        const char* what;
        int code;
        const char* cause;
    } cases[] = {
        {"disk full", kDiskFull, "There is not enough space on the disk."},
        {"in use", kInUse, "The output is in use at the moment."},
        {"other", kOtherErrorBase + 5, "Simulated write failure"},
    };
    for (const auto& c : cases) {
        for (uint64_t after : {uint64_t{0}, uint64_t{500}, uint64_t{2500}}) {
            messages.calls.clear();
            fs.FailWritesAfter(after, c.code);
            EXPECT_EQ(RunBuild(), BuildResult::Failed) << c.what << " after " << after;
            fs.FailWritesAfter(0, 0);
            ASSERT_EQ(messages.calls.size(), 1u) << c.what << " after " << after;
            EXPECT_EQ(messages.calls[0].caption, "quobel");
            EXPECT_EQ(messages.calls[0].text,
                      std::string("The output file could not be created.\r\n\r\n") + c.cause);
            ExpectEarlierOutputIntact();
            EXPECT_FALSE(reporter.TerminateRequested());
        }
    }
}

TEST_P(BuildOutcomeTest, UnwritableOrMissingOutputFolder) {
    fs.SetReadOnly("C:\\out");
    EXPECT_EQ(RunBuild(), BuildResult::Failed);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.calls[0].text,
              "The output file could not be created.\r\n\r\nAccess to the output file was denied.");
    ExpectEarlierOutputIntact();

    messages.calls.clear();
    settings.OutputFile = "C:\\nowhere\\site.qbk";
    EXPECT_EQ(RunBuild(), BuildResult::Failed);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_NE(messages.calls[0].text.find("No such folder"), std::string::npos);
}

TEST_P(BuildOutcomeTest, MissingOrUncopyableReader) {
    settings.OutputType = "0";
    settings.OutputFile = "C:\\out\\site.exe";
    EXPECT_EQ(RunBuild(), BuildResult::Failed);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.calls[0].caption, "QbkView.exe not found");
    EXPECT_EQ(messages.calls[0].text, "File 'QbkView.exe' could not be found.");
    EXPECT_FALSE(fs.FileExists("C:\\out\\site.exe"));

    messages.calls.clear();
    fs.AddFile("C:\\PROGRAM\\QbkView.exe", "MZ");
    fs.SetReadOnly("C:\\out");
    EXPECT_EQ(RunBuild(), BuildResult::Failed);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.calls[0].text,
              "The output file could not be created.\r\n\r\nAccess to the output file was denied.");
}

// Each way the reader copy can fail names its own cause, and nothing is left behind.
TEST_P(BuildOutcomeTest, ReaderCopyFailuresNameTheirCause) {
    settings.OutputType = "0";
    settings.OutputFile = "C:\\out\\site.exe";
    fs.AddFile("C:\\PROGRAM\\QbkView.exe", "MZ");
    const struct {
        const char* what;
        std::function<void()> fault;
        std::string cause;
    } cases[] = {
        {"disk full", [&] { fs.FailWritesAfter(1, kDiskFull); },
         "There is not enough space on the disk."},
        {"unreadable reader", [&] { fs.SetUnreadable("C:\\PROGRAM\\QbkView.exe"); },
         "The reader program QbkView.exe could not be read:\r\nPermission denied: "
         "C:\\PROGRAM\\QbkView.exe"},
    };
    for (const auto& c : cases) {
        messages.calls.clear();
        c.fault();
        EXPECT_EQ(RunBuild(), BuildResult::Failed) << c.what;
        fs.FailWritesAfter(0, 0);
        ASSERT_EQ(messages.calls.size(), 1u) << c.what;
        EXPECT_EQ(messages.calls[0].text, "The output file could not be created.\r\n\r\n" + c.cause)
            << c.what;
        ExpectEarlierOutputIntact();
    }
}

TEST_P(BuildOutcomeTest, APageThatVanishesBeforeItsTurnEndsTheBuild) {
    host.onPump = [&](long) {
        // b.htm is shown twice, when it is scanned and when it is stored; c.htm, which it
        // links to, is listed by then.
        if (std::count(host.currentFiles.begin(), host.currentFiles.end(), "c:\\web\\b.htm") == 2)
            fs.DeleteFile("C:\\Web\\c.htm");
    };
    EXPECT_EQ(RunBuild(), BuildResult::Failed);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_NE(messages.calls[0].text.find("c:\\web\\c.htm"), std::string::npos)
        << messages.calls[0].text;
    ExpectEarlierOutputIntact();
}

TEST_P(BuildOutcomeTest, AnUnreadableFileIsAFatalFailureOfItsStep) {
    host.onPump = [&](long) {
        if (!host.currentFiles.empty() && host.currentFiles.back() == "c:\\web\\b.htm")
            fs.DeleteFile("C:\\Web\\p3.gif");  // listed by index.htm, stored after c.htm
    };
    EXPECT_EQ(RunBuild(), BuildResult::Failed);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.calls[0].text.substr(0, 73),
              "During the execution of Quobel an error occurred:\n\nVersion: 1.4\nPoint: 5\n");
    EXPECT_TRUE(reporter.TerminateRequested());
    ExpectEarlierOutputIntact();
}

// Of two failures the one first in file-list order is reported, with any number of threads:
// p3.gif (listed by index.htm) comes before c.htm (listed by b.htm), though the page's
// scan may fail first on a worker.
TEST_P(BuildOutcomeTest, TheFailureFirstInFileOrderIsReported) {
    fs.SetUnreadable("C:\\Web\\p3.gif");
    fs.SetUnreadable("C:\\Web\\c.htm");
    EXPECT_EQ(RunBuild(), BuildResult::Failed);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_NE(messages.calls[0].text.find("Point: 5\n"), std::string::npos)
        << messages.calls[0].text;
    EXPECT_NE(LowerAscii(messages.calls[0].text).find("p3.gif"), std::string::npos)
        << messages.calls[0].text;
    ExpectEarlierOutputIntact();
}

TEST_P(BuildOutcomeTest, RefusesToWriteOverTheProjectsOwnFiles) {
    // The project file itself is one of them, though no page refers to it.
    fs.AddFile("C:\\Web\\book.qbp", "the project");
    settings.ProjectFileName = "C:\\Web\\book.qbp";
    const struct {
        const char* output;
        const char* says;
    } outputs[] = {
        {"C:\\Web\\index.htm", "is a file of the project"},
        {"c:/web/INDEX.HTM", "is a file of the project"},
        {"C:\\Web\\p7.gif", "is a file of the project"},
        {"C:\\Web\\c.htm", "is a file of the project"},
        {"C:\\Web\\book.qbp", "'C:\\Web\\book.qbp' is the project file itself"},
        {"c:/WEB/Book.QBP", "is the project file itself"},
    };
    for (const auto& [output, says] : outputs) {
        messages.calls.clear();
        settings.OutputFile = output;
        std::string before = fs.ReadFile(output);
        EXPECT_EQ(RunBuild(), BuildResult::Failed) << output;
        ASSERT_EQ(messages.calls.size(), 1u) << output;
        EXPECT_NE(messages.calls[0].text.find(says), std::string::npos) << messages.calls[0].text;
        EXPECT_EQ(fs.ReadFile(output), before) << output;
        EXPECT_EQ(FilesIn("C:\\WEB").size(), 24u) << output;
    }
}

// A strict build refuses references that would lead nowhere in the output, and only those:
// external addresses, anchors, texts in CONTENT values and packed files pass. Each place
// of a reference is named.
TEST_P(BuildOutcomeTest, AStrictBuildFailsOnReferencesItCannotFollow) {
    fs.AddFile("C:\\Web\\c.htm",
               "<a href=\"#top\"><a href=\"http://example.org/x.htm\"><a href=\"mailto:a@b.c\">"
               "<meta name=description content=\"a guide\"><a href=\"Missing.htm#part\">"
               "<a href=\"b.htm\"><a href=\"sub/notes.pdf\"><img src=\"p2.gif\">"
               "<a href=\"Missing.htm\">");
    fs.AddFile("C:\\Web\\sub\\notes.pdf", "%PDF");
    strict = true;
    EXPECT_EQ(RunBuild(), BuildResult::Failed);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.calls[0].text, texts.Text(TextId::UnpackableReferences) +
                                          "\nc:\\web\\c.htm: Missing.htm#part"
                                          "\nc:\\web\\c.htm: sub/notes.pdf"
                                          "\nc:\\web\\c.htm: Missing.htm");
    ExpectEarlierOutputIntact();

    // The same site builds as ever without the switch, and a strict build of a sound site
    // finishes without a message.
    messages.calls.clear();
    strict = false;
    EXPECT_EQ(RunBuild(), BuildResult::Finished);
    EXPECT_TRUE(messages.calls.empty());
    fs.AddFile("C:\\Web\\c.htm", "<a href=\"b.htm#x\"><a href=\"https://example.org/\">");
    strict = true;
    EXPECT_EQ(RunBuild(), BuildResult::Finished);
    EXPECT_TRUE(messages.calls.empty());
}

TEST_P(BuildOutcomeTest, QuittingStopsTheBuildSilently) {
    host.onPump = [&](long n) {
        if (n >= 20) host.terminating = true;
    };
    EXPECT_EQ(RunBuild(), BuildResult::Failed);
    EXPECT_TRUE(messages.calls.empty());
    ExpectEarlierOutputIntact();
}

INSTANTIATE_TEST_SUITE_P(Threads, BuildOutcomeTest, ::testing::Values(0u, 2u),
                         [](const auto& info) {
                             return info.param == 0 ? "OneThread" : "TwoWorkers";
                         });

// The record on its own: a failure is kept by its kind, and the first one stays whatever
// follows; a quit seen together with a cancel is a quit.
TEST(BuildOutcomeRecordTest, TheFirstEndIsKeptByItsKind) {
    auto thrown = [](auto e) { return std::make_exception_ptr(e); };
    const struct {
        const char* what;
        std::exception_ptr failure;
        BuildEnd kind;
        int code;
        int point;
    } cases[] = {
        {"write failure", thrown(IoError(kDiskFull, "full")), BuildEnd::OutputError, kDiskFull, 0},
        {"create failure", thrown(CreateFileError("no")), BuildEnd::OutputError, 1, 0},
        {"anything else", thrown(std::runtime_error("odd")), BuildEnd::Fatal, 0, kPointScanPage},
    };
    for (const auto& c : cases) {
        RecordingHost host;
        ScriptedMessages messages;
        Texts texts;
        ErrorReporter reporter{messages, texts, "quobel"};
        BuildOutcome outcome(host, reporter);
        EXPECT_TRUE(outcome.Going()) << c.what;
        EXPECT_FALSE(outcome.Run(kPointScanPage, [&] { std::rethrow_exception(c.failure); }))
            << c.what;
        outcome.RecordFailure(thrown(IoError(kInUse, "later")), kPointWriteFileTable);
        outcome.RequestCancel();
        EXPECT_FALSE(outcome.Going()) << c.what;
        EXPECT_EQ(outcome.Stop().kind, c.kind) << c.what;
        EXPECT_EQ(outcome.Stop().code, c.code) << c.what;
        EXPECT_EQ(outcome.Stop().point, c.point) << c.what;
        EXPECT_NE(outcome.Stop().message, "later") << c.what;
    }

    RecordingHost host;
    ScriptedMessages messages;
    Texts texts;
    ErrorReporter reporter{messages, texts, "quobel"};
    BuildOutcome outcome(host, reporter);
    outcome.RequestCancel();
    host.terminating = true;
    EXPECT_FALSE(outcome.Going());
    EXPECT_EQ(outcome.Stop().kind, BuildEnd::Quitting);
}

}  // namespace
}  // namespace quobel::test
