// The reader's benchmark: opens a book as a user does and prints the time to the first page
// shown and to a searchable full-text index, and the memory they took, each against a
// reference measured in the same run: reading the whole container once, and its size.
//   reader_bench BOOK.qbk      (QT_QPA_PLATFORM=offscreen for a machine without display)
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdio>
#include <fstream>
#include <string>

#include "reader/EntryScheme.h"
#include "reader/ReaderApp.h"
#include "reader/ReaderWindow.h"
#include "reader/SearchIndex.h"

namespace {

// Resident memory now and at its peak, in KiB (Linux /proc).
long StatusKiB(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: reader_bench BOOK.qbk\n");
        return 2;
    }
    const QString book = QString::fromLocal8Bit(argv[1]);
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    qbkview::RegisterEntryScheme();
    QApplication app(argc, argv);

    // Reference: the whole container read once (warm cache; the reader reads far less).
    QElapsedTimer t;
    QFile f(book);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "reader_bench: cannot read %s\n", argv[1]);
        return 1;
    }
    const qint64 size = f.size();
    for (int pass = 0; pass < 2; ++pass) {  // the first pass warms the cache
        f.seek(0);
        t.start();
        while (!f.read(1 << 20).isEmpty()) {
        }
    }
    const double readAll = t.nsecsElapsed() / 1e6;

    // The engine's own start is part of what a user waits for; its memory is not the
    // book's, so the baseline is taken after an empty view has started it.
    {
        QWebEngineView warm;
        bool loaded = false;
        QObject::connect(&warm, &QWebEngineView::loadFinished, [&] { loaded = true; });
        warm.setHtml("<p>");
        while (!loaded) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    const long baseline = StatusKiB("VmRSS:");

    t.start();
    qbkview::OpenResult opened =
        qbkview::OpenBook(qbkview::ParseReaderArguments({"qbkview", book}), true);
    if (!opened.window) return 1;
    double firstPage = -1, indexed = -1;
    long atFirstPage = 0;
    QObject::connect(opened.window->View()->page(), &QWebEnginePage::loadFinished, [&] {
        if (firstPage < 0) {
            firstPage = t.nsecsElapsed() / 1e6;
            atFirstPage = StatusKiB("VmRSS:");
        }
    });
    QObject::connect(opened.window.get(), &qbkview::ReaderWindow::IndexReady,
                     [&] { indexed = t.nsecsElapsed() / 1e6; });
    QTimer timeout;
    timeout.start(600000);
    while ((firstPage < 0 || indexed < 0) && timeout.isActive())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const long peak = StatusKiB("VmHWM:");
    const long now = StatusKiB("VmRSS:");

    const double mib = size / 1048576.0;
    std::printf("container                 %10.1f MiB, %zu entries\n", mib,
                opened.window->Book().Entries().size());
    std::printf("reference: read it whole  %10.1f ms\n", readAll);
    std::printf("first page shown          %10.1f ms   (%.2f x reading the whole container)\n",
                firstPage, firstPage / readAll);
    std::printf("full-text index ready     %10.1f ms   (%.2f x reading the whole container)\n",
                indexed, indexed / readAll);
    const qbkview::SearchIndex::Timings where = opened.window->Index().LastTimings();
    // Processor time, which other programs on the machine do not stretch, beside the time
    // from the index's start to its end, which they do.
    const double cpu = where.unpack + where.text + where.index;
    std::printf(
        "  index of %d pages, processor time: %.1f ms unpacking, %.1f ms page text, "
        "%.1f ms indexing; %.1f ms in all (%.2f x reading the whole container), "
        "%.1f ms from its start to its end\n",
        where.pages, where.unpack, where.text, where.index, cpu, cpu / readAll, where.total);
    std::printf("memory at the first page  %10.1f MiB  (%.3f x the container)\n",
                (atFirstPage - baseline) / 1024.0, (atFirstPage - baseline) / 1024.0 / mib);
    std::printf("memory with the index     %10.1f MiB  (%.3f x the container)\n",
                (now - baseline) / 1024.0, (now - baseline) / 1024.0 / mib);
    std::printf("  (both over the %.1f MiB of the started engine; peak resident %.1f MiB)\n",
                baseline / 1024.0, peak / 1024.0);
    return firstPage >= 0 && indexed >= 0 ? 0 : 1;
}
