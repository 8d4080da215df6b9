// The console build host: the signals that end a terminal session cancel a running build,
// which then leaves nothing behind, and the signal handling is undone afterwards.
#include <gtest/gtest.h>
#include <signal.h>

#include "build/Build.h"
#include "cli/ConsoleBuildHost.h"
#include "model/Texts.h"
#include "platform/MemoryFileSystem.h"
#include "support/Fakes.h"

namespace quobel {
namespace {

class ConsoleBuildHostTest : public ::testing::Test {
  protected:
    ConsoleBuildHostTest() {
        ResetToNewProject(settings, "C:\\PROGRAM\\", kEnglish);
        fs.AddFolder("C:\\PROGRAM");
        fs.AddFile("C:\\web\\index.htm", "<a href=\"b.htm\">b</a>");
        fs.AddFile("C:\\web\\b.htm", "b");
        fs.AddFile("C:\\out\\site.qbk", "earlier output");
        settings.StartFile = "C:\\web\\index.htm";
        settings.OutputFile = "C:\\out\\site.qbk";
        settings.OutputType = "1";
        settings.BatchBuild = true;
    }

    // Runs a build on the console host; raise is sent once the host is in place.
    BuildResult BuildWith(int raise) {
        ConsoleBuildHost host;
        Build build(settings, context, host);
        host.Attach(&build);
        if (raise != 0) ::raise(raise);
        return build.BuildOutput();
    }

    MemoryFileSystem fs;
    test::ScriptedMessages messages;
    Texts texts;
    test::FixedRandom random{{0, 1, 2, 3}};
    ErrorReporter reporter{messages, texts, "quobel"};
    BuildContext context{fs, messages, texts, random, reporter, "C:\\PROGRAM\\"};
    ProjectSettings settings;
};

TEST_F(ConsoleBuildHostTest, EachSessionSignalCancelsAndIsUndoneAfterwards) {
    for (int sig : kCancelSignals) {
        struct sigaction before {};
        sigaction(sig, nullptr, &before);
        EXPECT_EQ(BuildWith(sig), BuildResult::Cancelled) << strsignal(sig);
        EXPECT_EQ(fs.ReadFile("C:\\out\\site.qbk"), "earlier output") << strsignal(sig);
        EXPECT_EQ(fs.Files().size(), 3u) << strsignal(sig) << ": a temporary file was left";
        EXPECT_TRUE(messages.calls.empty()) << strsignal(sig);
        struct sigaction after {};
        sigaction(sig, nullptr, &after);
        EXPECT_EQ(after.sa_handler, before.sa_handler) << strsignal(sig);
    }
    // A signal of an earlier build does not cancel the next one.
    EXPECT_EQ(BuildWith(0), BuildResult::Finished);
    EXPECT_NE(fs.ReadFile("C:\\out\\site.qbk"), "earlier output");
}

}  // namespace
}  // namespace quobel
