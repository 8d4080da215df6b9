// Start-up of the windowed program (see GuiMain.h).
#include "app/GuiMain.h"

#include <unistd.h>  // geteuid
#include <QApplication>

#include "app/QtMessages.h"
#include "app/TfrmHaupt.h"
#include "html/HtmlView.h"
#include "platform/Clock.h"
#include "platform/DesktopEntry.h"
#include "platform/HostFileSystem.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingsStore.h"
#include "platform/Shell.h"
#include "services/AppServices.h"
#include "services/FileDialogs.h"
#include "services/TerminationSignals.h"

// The resources live in a static library and must be registered by hand.
static void InitResources() {
    Q_INIT_RESOURCE(resources);
}

namespace quobel {

// Called by RunGui and by the build-window benchmark before their QApplication is constructed; the
// attribute below and the scheme registration only take effect when set before the application
// object exists.
void PrepareGuiEnvironment() {
    // As root the engine's sandbox cannot start; the preview only shows the author's own
    // local pages.
    if (geteuid() == 0) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        // Existing Chromium flags are left as they are; only an empty setting gets "--no-sandbox".
        if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    HtmlView::RegisterScheme();
    InitResources();
}

int RunGui(int argc, char** argv) {
    PrepareGuiEnvironment();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quobel");
    QApplication::setWindowIcon(QIcon(":/images/logo.gif"));

    // The services below hold references to these locals, so each must outlive the window, which
    // is declared after them.
    auto fs = HostFileSystem::FromEnvironment();
    FileSettingsStore store(FileSettingsStore::DefaultFolder());
    HostShell shell;
    QtMessages messages;
    QtFileDialogs dialogs(*fs);
    SystemRandom random;
    AppServices services{
        *fs,    store,           shell,         messages,          dialogs,
        random, ProgramFolder(), ProgramFile(), ProgramHostFile(), DefaultDataFolder()};

    // Index 0 of the arguments is the program itself and is skipped.
    std::vector<std::string> args;
    const QStringList arguments = QApplication::arguments();
    for (int i = 1; i < arguments.size(); ++i) args.push_back(arguments[i].toStdString());

    TfrmHaupt window(services);
    // A termination signal reaches the window through EndBySignal, so shutdown goes through the
    // window's own ending.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &window, &TfrmHaupt::EndBySignal);
    // A command line that needs no window returns its exit code here without showing the window or
    // entering the event loop.
    const StartOutcome outcome = window.EvaluateCommandLine(args);
    if (!outcome.interactive) return outcome.exitCode;
    window.show();
    return app.exec();
}

}  // namespace quobel
