// Command line, container opening, start password and the first page.
#include "reader/ReaderApp.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QWebEngineView>
#include <cstdio>

#include "build/ContainerReader.h"
#include "platform/HostFileSystem.h"
#include "platform/SettingsStore.h"
#include "reader/Book.h"
#include "reader/EntryNames.h"
#include "reader/EntryScheme.h"
#include "reader/OpenCommands.h"
#include "reader/QtTranslations.h"
#include "reader/ReaderTexts.h"
#include "reader/ReaderWindow.h"
#include "reader/RecentBooks.h"

namespace qbkview {

// Index 0 is skipped because it is the program itself. Arguments come in any order, and a later
// error replaces an earlier one. After a second book name, the first stays in container.
ReaderArguments ParseReaderArguments(const QStringList& args) {
    ReaderArguments r;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--help" || a == "-h")
            r.help = true;
        else if (a == "--check")
            r.check = true;
        else if (a.startsWith('!'))
            r.helpTopic = a.toStdString();
        else if (a.startsWith("--"))
            r.error = "unknown option " + a.toStdString();
        else if (r.container.empty())
            r.container = a.toStdString();
        else
            r.error = "more than one book named";
    }
    return r;
}

std::string HostPathOf(const std::string& path) {
    struct stat st {};
    // A path that exists as written is used unchanged; only a missing one may be translated.
    if (::stat(path.c_str(), &st) == 0) return path;
    const bool windowsForm =
        path.find('\\') != std::string::npos ||
        (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])));
    if (!windowsForm) return path;
    auto fs = quobel::HostFileSystem::FromEnvironment();
    auto host = fs->ToHost(path);
    // When the host file system cannot map the path, it comes back unchanged, and opening it fails
    // with the container's own message.
    return host ? *host : path;
}

void PrepareEngineEnvironment() {
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // As root the engine's sandbox cannot start.
    if (::geteuid() == 0) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        // Added only when absent, so the switch is not given twice.
        if (!flags.contains("--no-sandbox")) flags += " --no-sandbox";
    }
    // Last, so that it wins over the same switches given in the environment.
    flags +=
        " --force-webrtc-ip-handling-policy=disable_non_proxied_udp"
        " --webrtc-ip-handling-policy=disable_non_proxied_udp";
    // trimmed removes the leading space that was added when the variable was empty. The variable
    // must be set before the engine starts.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

namespace {

void Report(const QString& title, const QString& message, bool quiet) {
    // The message always goes to stderr; quiet only suppresses the message box.
    std::fprintf(stderr, "qbkview: %s\n", message.toLocal8Bit().constData());
    if (!quiet) QMessageBox::critical(nullptr, title, message);
}

}  // namespace

OpenResult OpenBook(const ReaderArguments& args, bool quiet) {
    OpenResult result;
    // When no book is named, the program opens itself, expecting a book appended to its own file.
    const bool own = args.container.empty();
    const std::string path =
        own ? QApplication::applicationFilePath().toStdString() : HostPathOf(args.container);
    const QString shown = own ? QString("QbkView") : QString::fromStdString(args.container);
    std::shared_ptr<quobel::ContainerReader> book;
    try {
        book = std::make_shared<quobel::ContainerReader>(
            std::make_shared<quobel::HostRandomAccessFile>(path));
    } catch (const quobel::ContainerError& e) {
        result.exitCode = 1;
        result.error =
            QString("The book '%1' cannot be opened: %2").arg(shown, ShownBookText(e.what()));
        if (own) {
            // The reader alone (nothing after its image) is not a damaged book.
            bool appended = false;
            try {
                quobel::HostRandomAccessFile self(path);
                const uint64_t end = quobel::ExecutableImageEnd(self);
                // end is where the executable image stops. Bytes after it mean something was
                // appended, so the failure is a damaged book. An end of 0, or a read error, counts
                // as nothing appended.
                appended = end > 0 && end < self.Size();
            } catch (const quobel::ContainerError&) {
            }
            // A bare program under --check still fails, with exit code 1 and the usage text.
            if (!appended && !args.check) {
                // Started alone: the Open dialog instead of a message.
                result.exitCode = 0;
                result.error.clear();
                result.noBook = true;
                return result;
            }
            if (!appended)
                result.error = QString("No book is appended to this program.\n\n%1").arg(kUsage);
        }
        Report("QbkView", result.error, quiet);
        return result;
    }
    if (args.check) {
        // Every entry unpacks, not only matches its checksum; nothing is kept.
        try {
            // Entries 1 to size, with the same per-member limit used when serving pages; the
            // callback discards every piece.
            for (size_t n = 1; n <= book->Entries().size(); ++n)
                book->StreamMember(n, EntrySchemeHandler::kMemberLimit, [](std::string_view) {});
        } catch (const quobel::ContainerError& e) {
            result.exitCode = 1;
            result.error =
                QString("The book '%1' cannot be opened: %2").arg(shown, ShownBookText(e.what()));
            Report("QbkView", result.error, quiet);
            return result;
        }
    }
    const BookSettings settings = ParseBookSettings(book->SettingsBlock());
    // Before the window: the engine names its actions as it makes them.
    UseQtTranslations(settings.language);
    const QString title =
        own ? Text(settings.language, T::Title) : QFileInfo(shown).completeBaseName();

    // A start entry beyond the last entry would make Entry() index past the table below, so the
    // book is refused here.
    if (settings.startEntry > book->Entries().size()) {
        result.exitCode = 1;
        result.error = QString("The book '%1' cannot be opened: it has no start page (entry %2)")
                           .arg(shown)
                           .arg(settings.startEntry);
        Report(title, result.error, quiet);
        return result;
    }
    // Only --check requires the start entry to be a name the engine shows.
    if (args.check && !ShownByEngine(book->Entry(settings.startEntry).name)) {
        result.exitCode = 1;
        result.error =
            QString("The book '%1' has no page to start with: its start entry is %2")
                .arg(shown, ShownEntryLabel(settings.startEntry, book->Entry(settings.startEntry)));
        Report(title, result.error, quiet);
        return result;
    }
    // --check asks nothing: it looks at the book, not at what it protects.
    if (settings.startPasswordOn && !args.check &&
        !AskPassword(nullptr, settings.language, title, Text(settings.language, T::StartPassword),
                     settings.startPassword)) {
        result.exitCode = 1;
        result.error = Text(settings.language, T::WrongPassword);
        Report(title, result.error, quiet);
        return result;
    }

    QUrl start;
    if (auto help = ParseHelpArgument(args.helpTopic)) {
        // A help topic names its page; an unknown topic shows the start page.
        if (size_t n = TopicEntry(book->Entries(), help->topic))
            start = EntryUrl(n, QString::fromStdString(help->anchor));
    }
    result.window = std::make_unique<ReaderWindow>(book, settings, title);
    QWebEnginePage* page = result.window->View()->page();
    UseEngineLanguage(page, settings.language);
    // The order matters: UseEngineLanguage reads the translations installed at that moment, so the
    // catalogues are replaced first.
    QObject::connect(result.window.get(), &ReaderWindow::LanguageChanged, page,
                     [page](int language) {
                         UseQtTranslations(language);
                         UseEngineLanguage(page, language);
                     });
    if (!own && !args.check) {
        // A book named on the command line or chosen is a recent book, and its window offers
        // to open others; a stand-alone output is its author's book alone.
        quobel::FileSettingsStore store(quobel::FileSettingsStore::DefaultFolder());
        // The path recorded is the one after HostPathOf, so a Windows-form name is stored as
        // translated.
        AddRecentBook(store, QFile::decodeName(path.c_str()));
        // OpenCommands is a child of the window and goes away with it.
        auto* commands = new OpenCommands(result.window.get(), result.window->FileMenu());
        commands->SetLanguage(result.window->Language());
        QObject::connect(result.window.get(), &ReaderWindow::LanguageChanged, commands,
                         &OpenCommands::SetLanguage);
    }
    // The window is opened here but still owned by result; OpenPath releases it and sets it to
    // delete on close.
    result.window->Open(start, args.check);
    return result;
}

}  // namespace qbkview
