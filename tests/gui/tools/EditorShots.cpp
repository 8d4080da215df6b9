// Pictures of the options dialog (one per tab) and of two wizard pages for the README, drawn
// by the real windows on the display that scripts/screenshot.sh provides.
// Usage: editor_shots PROJECT.qbp OUTPUT-FOLDER [de]
#include <QApplication>
#include <QTabWidget>
#include <QTest>

#include "GuiTestSupport.h"
#include "app/GuiMain.h"
#include "editors/TfrmProjektOptionen.h"
#include "editors/TfrmWizard.h"
#include "model/ProjectFile.h"
#include "model/ProjectSettings.h"
#include "model/Texts.h"
#include "platform/Paths.h"

using namespace quobel;

namespace {

bool Save(QWidget& window, const QString& file) {
    QTest::qWait(1500);  // the engine paints the brand mark a moment after the window
    return window.grab().save(file);
}

}  // namespace

int main(int argc, char** argv) {
    PrepareGuiEnvironment();
    QApplication app(argc, argv);
    if (argc < 3) {
        fprintf(stderr, "usage: editor_shots PROJECT.qbp OUTPUT-FOLDER [de]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    const std::string suffix = argc > 3 ? std::string("-") + argv[3] : std::string();
    test::GuiWorld world(argc > 3 ? "Deutsch" : "");
    const Texts texts(argc > 3 ? kGerman : kEnglish);
    ProjectSettings settings;
    ResetToNewProject(settings, world.services.programFolder, texts.Language());
    if (LoadProject(settings, FullPath(HostToWindows(argv[1])), world.fs, world.messages, texts) !=
        LoadResult::Loaded) {
        fprintf(stderr, "editor_shots: cannot load %s\n", argv[1]);
        return 1;
    }
    bool ok = true;
    {
        TfrmProjektOptionen options(settings, world.services, texts);
        options.show();
        const char* names[] = {"start", "window", "restrictions", "file-types"};
        for (int tab = 0; tab < 4; ++tab) {
            options.pcProjektOptionen->setCurrentIndex(tab);
            ok &= Save(options, out + QString("/options-%1%2.png")
                                          .arg(names[tab])
                                          .arg(QString::fromStdString(suffix)));
        }
    }
    {
        TfrmWizard wizard(settings, world.services, texts, WizardHost{});
        wizard.show();
        ok &= Save(wizard, out + QString("/wizard-1%1.png").arg(QString::fromStdString(suffix)));
        for (int page = 1; page < 4; ++page) wizard.btnVorwaertsClick();
        ok &= Save(wizard, out + QString("/wizard-4%1.png").arg(QString::fromStdString(suffix)));
    }
    return ok ? 0 : 1;
}
