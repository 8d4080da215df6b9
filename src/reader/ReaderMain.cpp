// QbkView: the reader program. Opens the book named on the command line, or the one
// appended to its own executable when it runs as a stand-alone output.
#include <QApplication>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdio>

#include "reader/EntryScheme.h"
#include "reader/ReaderApp.h"
#include "reader/ReaderWindow.h"
#include "reader/StartWindow.h"
#include "services/TerminationSignals.h"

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
    qbkview::PrepareEngineEnvironment();
    qbkview::RegisterEntryScheme();
    QApplication app(argc, argv);
    app.setApplicationName("QbkView");
    const bool quiet = parsed.check || QGuiApplication::platformName() == "offscreen";
    // Logging out, a service manager or Ctrl+C end the reader as its close box does, without
    // the questions, so that the private folder of the files it opened goes with it.
    int endSignal = 0;
    qbkview::OpenResult opened;
    quobel::TerminationSignals termination;
    QObject::connect(&termination, &quobel::TerminationSignals::received, &app, [&](int number) {
        if (!endSignal) endSignal = number;
        // Every book's window, also those opened later from Open or Open recent.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* reader = qobject_cast<qbkview::ReaderWindow*>(w)) reader->EndBySignal();
        QCoreApplication::exit(quobel::SignalExitCode(number));
    });
    opened = qbkview::OpenBook(parsed, quiet);
    if (endSignal) return quobel::SignalExitCode(endSignal);
    if (opened.noBook)
        (new qbkview::StartWindow)->show();
    else if (!opened.window)
        return opened.exitCode;
    if (parsed.check) {
        // A page that never finishes loading is a fault of the book, not a reason to hang.
        QTimer::singleShot(60000, &app, [] {
            std::fputs("qbkview: the start page did not finish loading\n", stderr);
            QApplication::exit(1);
        });
        QWebEnginePage* page = opened.window->View()->page();
        QObject::connect(page, &QWebEnginePage::loadFinished, &app, [page](bool ok) {
            std::printf("%s\n", page->title().toUtf8().constData());
            std::fflush(stdout);
            QApplication::exit(ok ? 0 : 1);
        });
    }
    const int code = app.exec();
    return endSignal ? quobel::SignalExitCode(endSignal) : code;
}
