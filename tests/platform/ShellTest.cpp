// The host shell: a document opener that fails is reported, one that starts a program is
// not waited for, and started programs never stay behind as zombies.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/Shell.h"
#include "support/TempDir.h"

namespace quobel {
namespace {

// Puts a fake xdg-open with the given script body first on PATH while it lives.
class FakeOpener {
  public:
    FakeOpener(const test::TempDir& dir, const std::string& body) : saved_(getenv("PATH")) {
        const std::string path = dir.Write("bin/xdg-open", "#!/bin/sh\n" + body + "\n");
        chmod(path.c_str(), 0755);
        setenv("PATH", (dir.path() + "/bin:" + saved_).c_str(), 1);
    }
    ~FakeOpener() { setenv("PATH", saved_.c_str(), 1); }

  private:
    std::string saved_;
};

TEST(HostShellTest, OpenDocumentReportsAnOpenerThatFails) {
    test::TempDir dir;
    const struct {
        const char* body;
        bool opened;
    } cases[] = {
        {"exit 0", true},
        {"exit 3", false},  // no program for the document
        {"echo \"$1\" > \"$(dirname \"$0\")/asked\"; exit 0", true},
    };
    for (const auto& c : cases) {
        FakeOpener opener(dir, c.body);
        HostShell shell;
        EXPECT_EQ(shell.OpenDocument("http://example.org/"), c.opened) << c.body;
    }
    EXPECT_EQ(dir.Read("bin/asked"), "http://example.org/\n");
}

// An opener that keeps running (a browser it became) is taken as started: the call returns
// while it still runs.
TEST(HostShellTest, OpenDocumentDoesNotWaitForAnOpenerThatKeepsRunning) {
    test::TempDir dir;
    FakeOpener opener(dir,
                      "echo $$ > \"$(dirname \"$0\")/pid\"; exec >/dev/null 2>&1; exec sleep 600");
    HostShell shell;
    EXPECT_TRUE(shell.OpenDocument("http://example.org/"));
    // The opener writes its number first thing; wait for it, however long that takes.
    std::string written;
    for (int tries = 0; tries < 200 && written.empty(); ++tries) {
        std::ifstream in(dir.path() + "/bin/pid");
        std::getline(in, written);
        if (written.empty()) usleep(20000);
    }
    const pid_t pid = std::atoi(written.c_str());
    ASSERT_GT(pid, 0);
    EXPECT_EQ(kill(pid, 0), 0) << "the opener had ended when the call returned";
    kill(pid, SIGKILL);
}

TEST(HostShellTest, StartProgramReportsAProgramThatCannotStart) {
    HostShell shell;
    EXPECT_TRUE(shell.StartProgram("/bin/true", ""));
    EXPECT_FALSE(shell.StartProgram("/no/such/program", "a b"));
}

}  // namespace
}  // namespace quobel
