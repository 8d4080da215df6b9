// QbkView: the reader program. Opens the book named on the command line, or the one
// appended to its own executable when it runs as a stand-alone output.
#include <unistd.h>
#include <QApplication>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdio>

#include "reader/EntryScheme.h"
#include "reader/ReaderApp.h"
#include "reader/ReaderWindow.h"

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    const qbkview::ReaderArguments parsed = qbkview::ParseReaderArguments(args);
    if (parsed.help) {
        std::fputs(qbkview::kUsage, stdout);
        return 0;
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "qbkview: %s\n%s", parsed.error.c_str(), qbkview::kUsage);
        return 2;
    }
    // As root the engine's sandbox cannot start. The page reaches nothing but its container.
    if (::geteuid() == 0) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    }
    qbkview::RegisterEntryScheme();
    QApplication app(argc, argv);
    app.setApplicationName("QbkView");
    const bool quiet = parsed.check || QGuiApplication::platformName() == "offscreen";
    qbkview::OpenResult opened = qbkview::OpenBook(parsed, quiet);
    if (!opened.window) return opened.exitCode;
    if (parsed.check) {
        QWebEnginePage* page = opened.window->View()->page();
        QObject::connect(page, &QWebEnginePage::loadFinished, &app, [page](bool ok) {
            std::printf("%s\n", page->title().toUtf8().constData());
            std::fflush(stdout);
            QApplication::exit(ok ? 0 : 1);
        });
    }
    return app.exec();
}
