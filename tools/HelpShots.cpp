// Takes the manual's screenshots: the real windows on a real display (the screenshot script
// runs this under Xvfb), opened on the demo project in one interface language, each saved
// as a PNG. Usage: help_shots PROJECT.qbp START.htm OUTFOLDER en|de
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <string>

#include "app/GuiMain.h"
#include "app/QtMessages.h"
#include "app/TfrmHaupt.h"
#include "html/HtmlView.h"
#include "platform/Clock.h"
#include "platform/HostFileSystem.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingsStore.h"
#include "platform/Shell.h"
#include "services/AppServices.h"
#include "services/FileDialogs.h"

namespace {

QString gOut;
int gFailures = 0;

// Lets the windows paint, and the engine load, for about ms milliseconds.
void Settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 50);
}

void Save(QWidget* w, const char* name) {
    if (!w) {
        std::fprintf(stderr, "help_shots: no window for %s\n", name);
        ++gFailures;
        return;
    }
    Settle(600);
    const QString file = gOut + "/" + name + ".png";
    if (!w->grab().save(file)) {
        std::fprintf(stderr, "help_shots: could not write %s\n", qPrintable(file));
        ++gFailures;
        return;
    }
    std::printf("wrote %s\n", qPrintable(file));
}

// Runs body on the modal dialog that open() shows, then closes that dialog.
void WithModal(const std::function<void()>& open, const std::function<void(QDialog*)>& body) {
    QTimer::singleShot(800, [body] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        body(d);
        if (auto* still = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            still->reject();
    });
    open();
}

template <class T>
T* Child(QWidget* w, const char* name) {
    return w ? w->findChild<T*>(name) : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: help_shots PROJECT.qbp START.htm OUTFOLDER en|de\n");
        return 2;
    }
    quobel::PrepareGuiEnvironment();
    QApplication app(argc, argv);
    gOut = argv[3];
    const std::string project = argv[1], start = argv[2];
    const bool german = std::string(argv[4]) == "de";

    auto fs = quobel::HostFileSystem::FromEnvironment();
    quobel::FileSettingsStore store(quobel::FileSettingsStore::DefaultFolder());
    quobel::HostShell shell;
    quobel::QtMessages messages;
    quobel::QtFileDialogs dialogs(*fs);
    quobel::SystemRandom random;
    quobel::AppServices services{*fs,
                                 store,
                                 shell,
                                 messages,
                                 dialogs,
                                 random,
                                 quobel::ProgramFolder(),
                                 quobel::ProgramFile(),
                                 quobel::ProgramHostFile(),
                                 ""};

    quobel::TfrmHaupt window(services);
    window.menSprache2Click(german ? 1 : 0);
    window.EvaluateCommandLine({project});
    window.show();
    Settle(5000);  // the engine's first page
    Save(&window, "mainwindow");

    WithModal([&] { window.sbNeuClick(); }, [](QDialog* d) { Save(d, "newproject"); });

    WithModal([&] { window.sbOptionenClick(); },
              [](QDialog* d) {
                  auto* tabs = Child<QTabWidget>(d, "pcProjektOptionen");
                  const char* names[] = {"options1", "options2", "options3", "options4"};
                  for (int i = 0; i < 4 && tabs; ++i) {
                      tabs->setCurrentIndex(i);
                      Save(d, names[i]);
                  }
              });

    // The wizard on a fresh project, page by page up to the last one, then cancelled.
    WithModal([&] { window.menMitWizardClick(); },
              [&](QDialog* d) {
                  auto* forward = Child<QPushButton>(d, "btnVorwaerts");
                  for (int page = 1; page <= 10 && forward; ++page) {
                      if (page == 2)
                          if (auto* e = Child<QLineEdit>(d, "edStartdatei"))
                              e->setText(QString::fromStdString(start));
                      const std::string name = "wizard" + std::to_string(page);
                      Save(d, name.c_str());
                      if (page < 10) forward->click();
                  }
              });

    // A finished build of the demo project.
    window.EvaluateCommandLine({project});
    Settle(1500);
    fs->DeleteFile(window.Project().OutputFile);
    window.sbErstellenClick();
    QWidget* build = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmErstellen" && w->isVisible()) build = w;
    Save(build, "buildwindow");
    if (build) build->close();
    Settle(300);
    window.close();
    return gFailures == 0 ? 0 : 1;
}
