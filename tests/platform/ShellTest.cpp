// The host shell: a document opener that fails is reported, one that starts a program is
// not waited for, and started programs never stay behind as zombies.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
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
        double atMostSeconds;
    } cases[] = {
        {"exit 0", true, 1.0},
        {"exit 3", false, 1.0},  // no program for the document
        {"echo \"$1\" > \"$(dirname \"$0\")/asked\"; exit 0", true, 1.0},
        {"exec >/dev/null 2>&1; sleep 5", true, 3.0},  // still running: taken as started
    };
    for (const auto& c : cases) {
        FakeOpener opener(dir, c.body);
        HostShell shell;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(shell.OpenDocument("http://example.org/"), c.opened) << c.body;
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took.count(), c.atMostSeconds) << c.body;
    }
    EXPECT_EQ(dir.Read("bin/asked"), "http://example.org/\n");
}

TEST(HostShellTest, StartProgramReportsAProgramThatCannotStart) {
    HostShell shell;
    EXPECT_TRUE(shell.StartProgram("/bin/true", ""));
    EXPECT_FALSE(shell.StartProgram("/no/such/program", "a b"));
}

}  // namespace
}  // namespace quobel
