// How the build window's host costs and answers, measured against a host that does
// nothing in the same run: the time of a build through the build window divided by the time
// of the same build without a window, the longest stretch in which the window could not
// answer, and how long Cancel takes to end a running build.
//
//   gui_bench SITE_FOLDER [--runs N]      (SITE_FOLDER/index.htm is the start page)
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/GuiMain.h"
#include "app/TfrmErstellen.h"
#include "build/Build.h"
#include "model/Texts.h"
#include "platform/Clock.h"
#include "platform/HostFileSystem.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/ProgramFolder.h"
#include "platform/Shell.h"

using namespace quobel;

namespace {

// The reference: a host that lets nothing run and shows nothing; it only notes the longest
// stretch between two pumps, the least any window could be left unanswered.
class NullHost : public BuildHost {
  public:
    void Pump() override {
        if (sincePump.isValid() && double(sincePump.nsecsElapsed()) / 1e9 > longest) {
            longest = double(sincePump.nsecsElapsed()) / 1e9;
            longestAt = current;
        }
        sincePump.start();
    }
    std::string current, longestAt;
    QElapsedTimer sincePump;
    double longest = 0;
    bool Terminating() override { return false; }
    void ShowOutputFile(const std::string&) override {}
    void ShowCurrentFile(const std::string& path) override { current = path; }
    void ShowOutputSize(const std::string&) override {}
    void ShowFinished(const std::string&) override {}
    void CloseWindow() override {}
};

struct World {
    HostFileSystem fs;
    ConsoleMessages messages;
    Texts texts;
    SystemRandom random;
    ErrorReporter reporter{messages, texts, "gui_bench"};
    BuildContext context{fs, messages, texts, random, reporter, ProgramFolder()};
    HostShell shell;
    ProjectSettings settings;
};

void Prepare(World& w, const std::string& site, const std::string& output) {
    ResetToNewProject(w.settings, w.context.programFolder, kEnglish);
    w.settings.StartFile = HostToWindows(site + "/index.htm");
    w.settings.OutputFile = HostToWindows(output);
    w.settings.OutputType = "1";
    w.settings.NavBar = "1";
    w.settings.BatchBuild = true;
}

double Seconds(QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: gui_bench SITE_FOLDER [--runs N]\n");
        return 2;
    }
    const std::string site = std::filesystem::absolute(argv[1]).string();
    int runs = 3;
    if (argc >= 4 && std::string(argv[2]) == "--runs") runs = std::max(1, std::atoi(argv[3]));
    const std::string output =
        (std::filesystem::temp_directory_path() / "quobel-gui-bench.qbk").string();

    PrepareGuiEnvironment();
    QApplication app(argc, argv);
    World w;
    Prepare(w, site, output);

    double reference = 1e9, windowed = 1e9, longestGap = 0, longestPumpGap = 0;
    std::string gapAt, pumpGapAt;  // the file shown when the longest stretch ended
    for (int i = 0; i < runs; ++i) {
        NullHost host;
        Build build(w.settings, w.context, host);
        QElapsedTimer t;
        t.start();
        if (build.BuildOutput() != BuildResult::Finished) return 1;
        reference = std::min(reference, Seconds(t));
        if (host.longest > longestPumpGap) {
            longestPumpGap = host.longest;
            pumpGapAt = host.longestAt;
        }

        TfrmErstellen window(w.settings, w.context, w.shell, [] { return false; });
        window.show();
        // A timer that wants to run every millisecond shows how long the window goes unanswered.
        QElapsedTimer sinceTick;
        double gap = 0;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            if (Seconds(sinceTick) > gap) {
                gap = Seconds(sinceTick);
                if (gap > longestGap) gapAt = window.pnlAktuelleDatei->text().toStdString();
            }
            sinceTick.restart();
        });
        ticker.start();
        sinceTick.start();
        t.restart();
        if (window.BuildOutput() != BuildResult::Finished) return 1;
        windowed = std::min(windowed, Seconds(t));
        ticker.stop();
        longestGap = std::max(longestGap, gap);
    }

    // Cancel halfway through: from the click to the end of the build.
    double cancelLatency = 0;
    {
        TfrmErstellen window(w.settings, w.context, w.shell, [] { return false; });
        window.show();
        QElapsedTimer sinceClick;
        QTimer::singleShot(int(windowed * 500), [&] {
            sinceClick.start();
            window.sbAbbruchClick();
        });
        const BuildResult result = window.BuildOutput();
        if (result != BuildResult::Cancelled || !sinceClick.isValid()) {
            std::fprintf(stderr, "the build was not cancelled\n");
            return 1;
        }
        cancelLatency = Seconds(sinceClick);
    }
    std::filesystem::remove(output);

    std::printf("build without a window (reference): %.3f s\n", reference);
    std::printf("build in the build window:          %.3f s   ratio %.2f (target <= 1.10)\n",
                windowed, windowed / reference);
    std::printf("longest unanswered stretch:         %.1f ms  = %.3f of the reference build",
                longestGap * 1000, longestGap / reference);
    std::printf(" (target <= 0.1 s)\n    ended while showing %s\n", gapAt.c_str());
    std::printf("longest stretch between two pumps without a window: %.1f ms (ratio %.2f)\n",
                longestPumpGap * 1000, longestGap / longestPumpGap);
    std::printf("    ended while showing %s\n", pumpGapAt.c_str());
    std::printf("Cancel to end of build:             %.1f ms  = %.3f of the reference build",
                cancelLatency * 1000, cancelLatency / reference);
    std::printf(" (target <= 0.25 s)\n");
    return 0;
}
