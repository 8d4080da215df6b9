/*
 * Runs the console commands: RunCommandLine removes the --strict, --linux-exe and --console flags,
 * checks that the first two go with /c, and dispatches to showing or setting project fields, an
 * unattended build, or listing, extracting or converting an output. Project commands work through
 * a Console of host file system, messages, settings store and texts, loading the project over
 * new-project values. Output commands map the named file through the drive table and read it with
 * ContainerReader or HostRandomAccessFile. Text taken from files reaches the terminal through
 * Printable, and each command returns kOk, kFailed or kUsage, or SignalExitCode of a signal that
 * cancelled it.
 */
#include "cli/ConsoleCommands.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>

#include "build/Build.h"
#include "build/Container.h"
#include "build/ContainerReader.h"
#include "build/RandomAccessFile.h"
#include "cli/ConsoleBuildHost.h"
#include "cli/Extract.h"
#include "model/Preferences.h"
#include "model/ProjectFile.h"
#include "model/Texts.h"
#include "platform/Clock.h"
#include "platform/HostFileSystem.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingsStore.h"
#include "platform/Signals.h"
#include "platform/Strings.h"
#include "webreader/WebBook.h"

namespace quobel {

namespace {

// The exit codes the help text lists: 0 success, 1 failure, 2 wrong usage.
constexpr int kOk = 0, kFailed = 1, kUsage = 2;

// The services of one console run.
struct Console {
    // Members are built in declaration order, so store exists before texts reads the interface
    // language from it.
    std::unique_ptr<HostFileSystem> fs = HostFileSystem::FromEnvironment();
    ConsoleMessages messages;
    FileSettingsStore store{FileSettingsStore::DefaultFolder()};
    Texts texts{ReadUiLanguage(store)};
};

// Writes the problem to standard error and returns kUsage, so callers can return the call
// directly.
int Usage(const std::string& problem) {
    std::fprintf(stderr, "quobel: %s\nTry 'quobel --help'.\n", problem.c_str());
    return kUsage;
}

// A relative path typed on the command line means the current folder's file. A host path
// stays in host form; anything Windows-shaped takes the full-path rule.
std::string Absolute(const std::string& value) {
    // An empty or blank value stays empty rather than becoming the current folder.
    std::string t = Trim(value);
    if (t.empty()) return t;
    std::string full = FullPath(t);
    const bool hostShaped = t.find('\\') == std::string::npos && t.find(':') == std::string::npos;
    // Only a host-shaped value whose full path lands on drive Z: is turned back into a host path;
    // when FullPath gives "Z:\home\a\b.htm", dropping "Z:" and turning "\" into "/" gives
    // "/home/a/b.htm".
    if (!hostShaped || full.size() < 3 || UpperAscii(full.substr(0, 3)) != "Z:\\") return full;
    std::string host = full.substr(2);
    for (char& c : host)
        if (c == '\\') c = '/';
    return host;
}

// A text from someone else's file as it may go to a terminal: control characters (which
// could steer the terminal: C0 and DEL, and C1, which a terminal of 8-bit controls takes as
// commands, 0x9B being CSI) and the backslash are written as escapes.
enum class Escaping {
    // Message is the default, used for error texts and packed file names.
    Message,  // a message: backslashes too
    Quoted,   // a value between quotes: backslashes and quotes too
    Path,     // a value between quotes that is a Windows path: quotes, backslashes kept
};
// Each byte is judged as unsigned, so bytes 0x80 to 0x9F are caught as C1 controls; for example
// ESC (0x1B) becomes "\x1B" and 0x9B becomes "\x9B".
std::string Printable(std::string_view text, Escaping how = Escaping::Message) {
    std::string out;
    for (unsigned char c : text) {
        // Path keeps backslashes as they are, so a Windows path prints unchanged while its quotes
        // are still escaped.
        if (c == '\\' && how != Escaping::Path) {
            out += "\\\\";
        } else if (c == '"' && how != Escaping::Message) {
            out += "\\\"";
        } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            // Eight bytes hold "\xHH" and its terminating zero with room to spare.
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02X", c);
            out += esc;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int Show(const std::string& file) {
    Console c;
    ProjectSettings s;
    // The settings start from the new-project values of the program folder and interface language
    // before LoadProject reads the file into them.
    ResetToNewProject(s, ProgramFolder(), c.texts.Language());
    if (LoadProject(s, file, *c.fs, c.messages, c.texts) != LoadResult::Loaded) return kFailed;
    // The values come from the project file, which may be someone else's.
    for (const FieldInfo& f : StoredFields())
        std::cout << f.name << "=\"" << Printable(f.get(s), Escaping::Path) << "\"\n";
    return kOk;
}

int Set(const std::vector<std::string>& assignments, const std::string& file) {
    // Every assignment is parsed and its field looked up before any file is read, so one usage
    // error leaves the project untouched.
    std::vector<std::pair<const FieldInfo*, std::string>> changes;
    for (const std::string& a : assignments) {
        // Only the first "=" splits, so "Title=a=b" sets Title to "a=b".
        size_t eq = a.find('=');
        if (eq == std::string::npos)
            return Usage("missing value in '" + a + "' (write Field=value)");
        const FieldInfo* f = FindField(Trim(a.substr(0, eq)));
        if (!f) return Usage("unknown field '" + a.substr(0, eq) + "'");
        changes.emplace_back(f, a.substr(eq + 1));
    }
    Console c;
    ProjectSettings s;
    ResetToNewProject(s, ProgramFolder(), c.texts.Language());
    // An existing file that cannot be read is never overwritten.
    if (c.fs->FileExists(file) &&
        LoadProject(s, file, *c.fs, c.messages, c.texts) != LoadResult::Loaded)
        return kFailed;
    for (auto& [field, value] : changes) {
        // Values are trimmed before being set, so surrounding spaces typed on the command line are
        // never stored.
        std::string v = Trim(value);
        std::string_view name = field->name;
        // Only these three path fields are made absolute through Absolute; every other value is
        // stored as typed.
        if (name == "StartFile" || name == "OutputFile" || name == "BrandMarkFile") v = Absolute(v);
        field->set(s, v);
    }
    return SaveProject(s, file, *c.fs, c.messages, c.texts) ? kOk : kFailed;
}

int BatchBuild(const std::string& argument, bool strict, bool linuxExe) {
    Console c;
    // The project path is made full before loading, so a relative argument means a file of the
    // current folder.
    std::string file = FullPath(Trim(argument));
    ProjectSettings s;
    ResetToNewProject(s, ProgramFolder(), c.texts.Language());
    if (LoadProject(s, file, *c.fs, c.messages, c.texts) != LoadResult::Loaded) return kFailed;
    // An incomplete project or a missing start file is reported through the messages and fails
    // before any Build is made.
    if (!IsProjectComplete(s)) {
        c.messages.Show("Quobel", c.texts.Text(TextId::ProjectIncomplete), MessageIcon::Warning,
                        MessageButtons::Ok);
        return kFailed;
    }
    // The start file is checked after trimming, the same trimmed value the check for completeness
    // saw in the settings.
    if (!c.fs->FileExists(Trim(s.StartFile))) {
        c.messages.Show("Quobel", c.texts.Text(TextId::StartFileMissing), MessageIcon::Warning,
                        MessageButtons::Ok);
        return kFailed;
    }
    // The flag is set on this in-memory copy only; BatchBuild saves nothing back to the project
    // file.
    s.BatchBuild = true;
    SystemRandom random;
    ErrorReporter reporter(c.messages, c.texts, LowerAscii(ExtractFileName(ProgramFile())));
    BuildContext ctx{*c.fs, c.messages, c.texts, random, reporter, ProgramFolder()};
    // Without --linux-exe the context keeps the reader program it was built with.
    if (linuxExe) ctx.readerProgram = kLinuxReaderProgram;
    ConsoleBuildHost host;
    Build build(s, ctx, host);
    build.FailOnUnfollowedReferences(strict);
    // The host gets the build after both exist, so Pump can request a cancel from the build's
    // start; host is declared before build and so outlives it.
    host.Attach(&build);
    BuildResult result = build.BuildOutput();
    if (result == BuildResult::Finished) {
        // When the output path has no host form, the path as the build names it is printed
        // instead.
        auto host_path = c.fs->ToHost(build.OutputPath());
        std::cout << (host_path ? *host_path : build.OutputPath()) << " " << build.OutputSize()
                  << " bytes\n";
        // What the book carries from beyond the site (someone else's project may reach for
        // the author's own files), each name as it may go to a terminal.
        if (!build.OutsideFiles().empty()) {
            // Only printed when the build packed files from outside the site; each name goes
            // through Printable before reaching the terminal.
            std::fprintf(stderr, "%s\n", c.texts.Text(TextId::PackedFromOutside).c_str());
            for (const std::string& line :
                 build.OutsideFileLines([](const std::string& p) { return Printable(p); }))
                std::fprintf(stderr, "  %s\n", line.c_str());
        }
        return kOk;
    }
    if (result == BuildResult::Cancelled) {
        std::fprintf(stderr, "%s\n", c.texts.Text(TextId::Cancelled).c_str());
        // A cancel caused by a signal exits with SignalExitCode of that signal; any other cancel
        // or failure returns kFailed.
        if (int sig = host.CancelSignal()) return SignalExitCode(sig);
    }
    return kFailed;
}

// The output named on the command line, through the drive table like every other path.
std::string OutputHostPath(HostFileSystem& fs, const std::string& output) {
    // Throws when the drive is not mapped; every caller catches it and reports it as a failure of
    // the named output.
    auto host = fs.ToHost(FullPath(Trim(output)));
    if (!host) throw std::runtime_error("The drive of this path is not available");
    return *host;
}

// Every book has its brand-mark slot and its start page: a table of fewer entries is no
// book's, though its rows add up.
void RequireBook(const ContainerReader& c) {
    // Fewer than two entries is refused even if the table reads correctly, with "entry" or
    // "entries" chosen by the count.
    if (c.Entries().size() < 2)
        throw ContainerError("The file table holds " + std::to_string(c.Entries().size()) +
                             (c.Entries().size() == 1 ? " entry" : " entries") +
                             "; a book has at least two (the brand mark and the start page)");
}

// A container opened in place: its table in memory, its members streamed one at a time
// into the extracted files (a member may unpack to far more than the container holds).
class ReaderSource : public EntrySource {
  public:
    explicit ReaderSource(const std::string& hostPath)
        : reader_(std::make_shared<HostRandomAccessFile>(hostPath)) {
        // Checked in the constructor, so a file that is not a book throws before ExtractEntries
        // writes anything.
        RequireBook(reader_);
    }
    const ContainerReader& reader() const { return reader_; }
    size_t Count() const override { return reader_.Entries().size(); }
    std::string Name(size_t n) const override { return reader_.Entry(n).name; }
    void Stream(size_t n, const std::function<void(std::string_view)>& sink) const override {
        // The largest uint64_t is passed as the limit, so no member is cut short by its unpacked
        // size.
        reader_.StreamMember(n, std::numeric_limits<uint64_t>::max(), sink);
    }

  private:
    ContainerReader reader_;
};

// Lists what the container holds; every entry's bytes are checked against their checksum,
// none is unpacked.
int List(const std::string& output) {
    auto fs = HostFileSystem::FromEnvironment();
    try {
        // The HostRandomAccessFile is shared with the reader, so it stays open as long as c reads
        // from it.
        ContainerReader c(std::make_shared<HostRandomAccessFile>(OutputHostPath(*fs, output)));
        RequireBook(c);
        std::cout << "Container at offset " << c.HeaderOffset() << ", table offset "
                  << c.TableOffset() << ", total size " << c.TotalSize() << "\n";
        for (auto& [name, value] : DescribeSettingsBlock(c.SettingsBlock()))
            std::cout << name << "=\"" << Printable(value, Escaping::Quoted) << "\"\n";
        std::cout << "Entries (number, offset, length, name, checksum):\n";
        // Entries are numbered from 1, the same numbering Entry and VerifyEntry take.
        for (size_t n = 1; n <= c.Entries().size(); ++n) {
            const ContainerEntry& e = c.Entry(n);
            // Each entry is verified before its line is printed, so a bad checksum throws and the
            // listing ends after the last good entry.
            c.VerifyEntry(n);
            std::printf("%5zu %12llu %10llu \"%s\" %s\n", n,
                        static_cast<unsigned long long>(e.offset),
                        static_cast<unsigned long long>(e.length),
                        Printable(e.name, Escaping::Quoted).c_str(), e.checksum.c_str());
        }
        return kOk;
    } catch (const std::exception& e) {
        // Standard output is flushed first, so the lines already listed appear before the error on
        // a shared terminal.
        std::cout.flush();
        std::fprintf(stderr, "quobel: %s: %s\n", output.c_str(), Printable(e.what()).c_str());
        return kFailed;
    }
}

int Extract(const std::string& output, const std::string& dir) {
    auto fs = HostFileSystem::FromEnvironment();
    // Created before the try so it still lives in the catch, where Signal tells whether a signal
    // stopped the extraction; its destructor restores the earlier handling on return.
    CancelSignals signals;
    try {
        ReaderSource source(OutputHostPath(*fs, output));
        auto folder = fs->ToHost(FullPath(Trim(dir)));
        if (!folder) throw std::runtime_error("The drive of " + dir + " is not available");
        // The raised flag is handed over as the test for stopping while the entries are written.
        ExtractEntries(source, *folder, [&] { return signals.Raised(); });
        std::cout << source.Count() << " entries written to " << dir << "\n";
        return kOk;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quobel: %s: %s\n", output.c_str(), Printable(e.what()).c_str());
        if (int sig = signals.Signal()) return SignalExitCode(sig);
        return kFailed;
    }
}

// Writes the web book of any output (a .qbk, an .exe or another web book) beside the
// target and renames it over the target once it is complete.
int MakeWebBook(const std::string& output, const std::string& target) {
    auto fs = HostFileSystem::FromEnvironment();
    std::string temp;
    // failing always points at the name the current step concerns, so the error message names the
    // output while it is read and the target while it is written or renamed.
    const std::string* failing = &output;
    try {
        HostRandomAccessFile source(OutputHostPath(*fs, output));
        const std::string full = FullPath(Trim(target));
        failing = &target;
        // The temporary file is made beside the target, in the same folder, so the final Rename
        // only moves the finished book into place.
        temp = fs->CreateTempFileBeside(full);
        auto out = fs->OpenForAppend(temp);
        failing = &output;
        WebBookLayout layout = WriteWebBook(source, *out);
        failing = &target;
        // Closed before the rename, so everything written is flushed into the temporary file
        // first.
        out->Close();
        fs->Rename(temp, full);
        std::cout << target << " " << layout.size << " bytes\n";
        return kOk;
    } catch (const std::exception& e) {
        // Once created, the temporary file is deleted on any failure, including a failed close or
        // rename.
        if (!temp.empty()) fs->DeleteFile(temp);
        std::fprintf(stderr, "quobel: %s: %s\n", failing->c_str(), Printable(e.what()).c_str());
        return kFailed;
    }
}

}  // namespace

bool IsBuildSwitch(const std::string& a) {
    std::string t = Trim(a);
    // Trimmed and case-insensitive, so "/C", "-c" and " /c " all count.
    return EqualsNoCase(t, "/c") || EqualsNoCase(t, "-c");
}

std::string HelpText() {
    return R"(Usage: quobel [PROJECT.qbp]
       quobel /c PROJECT.qbp [--console] [--strict] [--linux-exe]
       quobel --show PROJECT.qbp
       quobel --set Field=value [Field=value ...] PROJECT.qbp
       quobel --list OUTPUT
       quobel --extract OUTPUT FOLDER
       quobel --web-book OUTPUT BOOK.html

Quobel turns a folder of HTML pages into one self-contained file: a .qbk container
(OutputType=1), a stand-alone .exe (OutputType=0: the Windows reader QbkView.exe with the
container appended) or a web book (OutputType=2: one .html file that any browser opens).

  PROJECT.qbp           open the project in the main window
  /c PROJECT.qbp        build the project's output file unattended and exit
                        (also -c, /C, -C); Ctrl+C cancels; --console never opens a window;
                        --strict builds on the console and fails, keeping any earlier
                        output, when a page refers to a file the build cannot pack;
                        --linux-exe builds on the console and makes a stand-alone output
                        a Linux program (the reader qbkview, which needs Qt 6 WebEngine)
  --show PROJECT.qbp    print every stored field as Name="value", in file order
  --set F=V ... PROJECT.qbp
                        change fields and save (a missing project file is created);
                        field names as --show prints them, relative paths are made absolute
  --list OUTPUT         check an output (.qbk, .exe, .html) and list its settings and entries
  --extract OUTPUT DIR  write every entry's file into DIR as NNNN-NAME
  --web-book OUTPUT BOOK.html
                        write the book of any output (.qbk, .exe, .html) as a web book
  --help                show this text
  --version             show the version

Exit codes: 0 success, 1 failure, 2 wrong usage, 128 + N when signal N (Ctrl+C,
SIGTERM, SIGHUP) cancelled a build or an extraction.
Environment: QUOBEL_DRIVES (more drives, "C=/mnt/win;D=/srv/d"), QUOBEL_HOME (program
folder with QbkView.exe, qbkview and Branding/), QUOBEL_CONFIG_DIR (settings folder).
)";
}

bool IsConsoleCommand(const std::vector<std::string>& args) {
    // These three flags anywhere in the arguments make it a console run; otherwise only the first
    // argument decides, and no arguments at all means the window.
    for (const std::string& a : args)
        if (a == "--console" || a == "--strict" || a == "--linux-exe") return true;
    if (args.empty()) return false;
    const std::string& first = args[0];
    return first == "--help" || first == "-h" || first == "--version" || first == "--show" ||
           first == "--set" || first == "--list" || first == "--extract" || first == "--web-book";
}

bool DisplayAvailable() {
    // Any one of these variables set to a non-empty value counts as a display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* v = std::getenv(name);
        if (v && *v) return true;
    }
    return false;
}

int RunCommandLine(const std::vector<std::string>& argsIn) {
    std::vector<std::string> args;
    bool strict = false, linuxExe = false;
    // The flags are removed wherever they stand, so "--strict /c p.qbp" and "/c p.qbp --strict"
    // both work.
    for (const std::string& a : argsIn) {
        if (a == "--strict")
            strict = true;
        else if (a == "--linux-exe")
            linuxExe = true;
        else if (a != "--console")
            args.push_back(a);
    }
    // Nothing left after the flags are removed, as for a lone "--console", means no command was
    // given.
    if (args.empty()) return Usage("no display for the main window; give a command");
    const std::string& first = args[0];
    // The flags are checked against the first remaining argument before any dispatch, so a
    // misplaced flag fails as a usage error.
    if (strict && !IsBuildSwitch(first)) return Usage("--strict goes with /c");
    if (linuxExe && !IsBuildSwitch(first)) return Usage("--linux-exe goes with /c");
    if (first == "--help" || first == "-h") {
        std::cout << HelpText();
        return kOk;
    }
    if (first == "--version") {
        std::cout << "quobel " << kProductVersion << "\n";
        return kOk;
    }
    if (first == "--show") {
        if (args.size() != 2) return Usage("--show takes one project file");
        return Show(args[1]);
    }
    if (first == "--set") {
        if (args.size() < 3) return Usage("--set takes Field=value pairs and a project file");
        // Everything between the command and the last argument is an assignment; for "--set A=1
        // B=2 p.qbp" the assignments are A=1 and B=2 and the file is p.qbp.
        return Set(std::vector<std::string>(args.begin() + 1, args.end() - 1), args.back());
    }
    if (first == "--list") {
        if (args.size() != 2) return Usage("--list takes one output file");
        return List(args[1]);
    }
    if (first == "--web-book") {
        if (args.size() != 3)
            return Usage("--web-book takes an output file and the web book to write");
        return MakeWebBook(args[1], args[2]);
    }
    if (first == "--extract") {
        if (args.size() != 3) return Usage("--extract takes an output file and a folder");
        return Extract(args[1], args[2]);
    }
    if (IsBuildSwitch(first)) {
        // Arguments after the project file are ignored.
        if (args.size() < 2) return Usage("/c takes a project file");
        return BatchBuild(args[1], strict, linuxExe);
    }
    // "-c" was already taken as the build switch, so any other argument starting with "-" is an
    // unknown option.
    if (first.size() > 1 && first[0] == '-') return Usage("unknown option '" + first + "'");
    // Anything else is taken as a project the main window would have opened, and the message shows
    // how to build it instead.
    return Usage("no display for the main window; to build, use: quobel /c " + first);
}

}  // namespace quobel
