// Opening a book as the reader is started: the container from the command line (a .qbk, a
// stand-alone output of any reader, a help file with its topic) or appended to the reader
// itself; the start password; the window on the start page or the help topic.
#pragma once

#include <QStringList>
#include <memory>
#include <optional>
#include <string>

namespace qbkview {

class ReaderWindow;

struct ReaderArguments {
    std::string container;  // host path; empty = the reader's own executable
    std::string helpTopic;  // "!1|2|3|TOPIC#ANCHOR" or empty
    bool check = false;  // --check: verify every entry, load the start page, print its title, exit
    bool help = false;
    std::string error;  // wrong usage
};
ReaderArguments ParseReaderArguments(const QStringList& args);

// The host path of a container named on the command line: as given when it exists,
// otherwise through the drive table (a help file may be named "Z:\home\x\HELP.QBK").
std::string HostPathOf(const std::string& path);

struct OpenResult {
    std::unique_ptr<ReaderWindow> window;
    int exitCode = 0;  // when there is no window: 1 the book could not be opened or stays closed
    QString error;
    bool noBook = false;  // started alone, not as a stand-alone output: offer to open a book
};
// Sets what the engine reads from the environment when it starts, so it must run before the
// QApplication exists: the sandbox switches as root, and WebRTC kept from sending UDP (a
// book's page reaches nothing but its book, and WebRTC would otherwise talk to STUN servers
// and announce itself by multicast DNS).
void PrepareEngineEnvironment();

// Needs the QApplication. Shows its messages as message boxes (unless quiet) and on
// standard error.
OpenResult OpenBook(const ReaderArguments& args, bool quiet);

inline constexpr char kUsage[] =
    "Usage: qbkview [BOOK.qbk | BOOK.exe | BOOK.html] [!1|2|3|TOPIC#ANCHOR]\n"
    "Opens a Quobel book: a .qbk container, a stand-alone .exe or a web book. Started without\n"
    "a book, the reader opens the book appended to itself (a stand-alone output), or else\n"
    "offers the Open dialog and the books opened last (File > Open recent).\n"
    "  !1|2|3|TOPIC#ANCHOR  opens the page TOPIC<TOPIC>.HTM and scrolls to ANCHOR (help files)\n"
    "  --check              verifies every entry, loads the start page, prints its title\n"
    "                       and exits (0 when the book is sound and the page loaded)\n"
    "  --help               this text\n";

}  // namespace qbkview
