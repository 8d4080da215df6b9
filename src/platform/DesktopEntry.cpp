// Writes the .desktop entry and the MIME package below the user's data folder and refreshes
// the desktop's caches when they changed.
#include "platform/DesktopEntry.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

extern char** environ;

namespace quobel {

namespace {

constexpr const char* kDesktopFileName = "quobel.desktop";
constexpr const char* kMimePackageName = "quobel.xml";

// Drops trailing slashes but keeps a lone "/".
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buf.data(), buf.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir)
        return found->pw_dir;
    return "";
}

// A string or localestring value: backslash and control characters escaped, and a leading
// blank written as \s so that readers do not trim it.
std::string EscapeDesktopValue(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        switch (char c = s[i]) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case ' ':
                out += i == 0 ? "\\s" : " ";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// One Exec argument before the value escaping above: quoted when it holds a reserved
// character, with '"', '`', '$' and '\' backslash-escaped inside the quotes, and '%' doubled
// so that it is not read as a field code.
std::string QuoteExecArgument(const std::string& arg) {
    constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#`=()";
    bool quote = arg.empty() || arg.find_first_of(kReserved) != std::string::npos;
    std::string out = quote ? "\"" : "";
    for (char c : arg) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    if (quote) out += '"';
    return out;
}

// Text content for XML: the markup characters as entities; control characters that XML 1.0
// does not allow are dropped.
std::string EscapeXml(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r')
                    out += c;
        }
    }
    return out;
}

// True when the file holds exactly `wanted`; reads at most one byte more than that.
bool HoldsExactly(const std::string& path, const std::string& wanted) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    std::string got(wanted.size() + 1, '\0');
    size_t have = 0;
    bool failed = false;
    while (have < got.size()) {
        ssize_t n = read(fd, got.data() + have, got.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed = n < 0;
            break;
        }
        have += static_cast<size_t>(n);
    }
    close(fd);
    return !failed && have == wanted.size() && got.compare(0, have, wanted) == 0;
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Writes folder/name through a hidden temporary file in the same folder that is renamed over
// the target once complete, so that a reader sees the old file or the new one.
bool ReplaceFile(const std::string& folder, const std::string& name, const std::string& data) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return false;
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + "/." + name + "." + std::to_string(getpid()) + "." +
               std::to_string(counter++) + ".tmp";
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = WriteAll(fd, data) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), (folder + "/" + name).c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}

struct Outcome {
    bool present = false;  // the file holds the wanted text
    bool written = false;  // ... because it was written just now
};

Outcome EnsureFile(const std::string& folder, const std::string& name, const std::string& data) {
    if (HoldsExactly(folder + "/" + name, data)) return {true, false};
    bool written = ReplaceFile(folder, name, data);
    return {written, written};
}

// Runs a program found on PATH with no input and its output discarded, and waits for it.
// A missing program is not reported: the caches it would refresh are optional.
void RunQuietly(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return;
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

std::string DefaultDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return WithoutTrailingSlashes(xdg);
    std::string home = HomeFolder();
    if (home.empty()) return "";
    home = WithoutTrailingSlashes(home);
    if (home == "/") home.clear();
    return home + "/.local/share";
}

std::string ComposeDesktopEntry(const std::string& programHostPath, const std::string& typeName) {
    std::string text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Name=Quobel\n";
    text += "Comment=" +
            EscapeDesktopValue("Turn a folder of HTML pages into one file; opens " + typeName +
                               " files") +
            "\n";
    text += "Exec=" + EscapeDesktopValue(QuoteExecArgument(programHostPath) + " %f") + "\n";
    text += "Icon=text-html\n";
    text += "Terminal=false\n";
    text += std::string("MimeType=") + kProjectMimeType + ";\n";
    text += "Categories=Development;WebDevelopment;\n";
    return text;
}

std::string ComposeReaderDesktopEntry(const std::string& readerHostPath) {
    std::string text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Name=QbkView\n";
    text += "Comment=Reads Quobel books\n";
    text += "Exec=" + EscapeDesktopValue(QuoteExecArgument(readerHostPath) + " %f") + "\n";
    text += "Icon=text-html\n";
    text += "Terminal=false\n";
    text += std::string("MimeType=") + kBookMimeType + ";\n";
    text += "Categories=Office;Viewer;\n";
    return text;
}

std::string ComposeMimePackage(const std::string& typeName) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    text += "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    text += std::string("    <mime-type type=\"") + kProjectMimeType + "\">\n";
    text += "        <comment>" + EscapeXml(typeName) + "</comment>\n";
    text += "        <glob pattern=\"*.qbp\"/>\n";
    text += "    </mime-type>\n";
    text += std::string("    <mime-type type=\"") + kBookMimeType + "\">\n";
    text += "        <comment>Quobel book</comment>\n";
    text += "        <glob pattern=\"*.qbk\"/>\n";
    text += "    </mime-type>\n";
    text += "</mime-info>\n";
    return text;
}

bool RegisterDesktopEntry(const std::string& dataFolder, const std::string& programHostPath,
                          const std::string& typeName) {
    try {
        if (dataFolder.empty()) return false;
        std::string base = dataFolder;
        while (!base.empty() && base.back() == '/') base.pop_back();
        const std::string applications = base + "/applications";
        const std::string mime = base + "/mime";
        Outcome desktop = EnsureFile(applications, kDesktopFileName,
                                     ComposeDesktopEntry(programHostPath, typeName));
        const size_t slash = programHostPath.find_last_of('/');
        const std::string reader =
            (slash == std::string::npos ? std::string() : programHostPath.substr(0, slash + 1)) +
            "qbkview";
        Outcome readerEntry =
            EnsureFile(applications, "qbkview.desktop", ComposeReaderDesktopEntry(reader));
        Outcome package =
            EnsureFile(mime + "/packages", kMimePackageName, ComposeMimePackage(typeName));
        if (package.written) RunQuietly({"update-mime-database", mime});
        if (desktop.written || readerEntry.written)
            RunQuietly({"update-desktop-database", applications});
        return desktop.present && readerEntry.present && package.present;
    } catch (...) {
        return false;
    }
}

bool InstalledWithDesktopFiles(const std::string& programHostPath) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path program(programHostPath);
    const fs::path folder = program.parent_path();
    if (programHostPath.empty() || folder.filename() != "quobel" ||
        folder.parent_path().filename() != "lib")
        return false;
    const fs::path desktop =
        folder.parent_path().parent_path() / "share" / "applications" / "quobel.desktop";
    return fs::is_regular_file(desktop, ec);
}

}  // namespace quobel
