#include "platform/Shell.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>

#include "platform/HostFileSystem.h"

extern char** environ;

namespace quobel {

namespace {

// Starts argv fully detached: a child that spawns the program and exits, so no zombie stays
// behind. With a wait, the child first waits that long for the program: one that ends with a
// failure in that time (xdg-open with no program for the document) makes the result false;
// one still running by then is taken as started.
bool SpawnDetached(const std::vector<std::string>& args,
                   std::chrono::milliseconds wait = std::chrono::milliseconds(0)) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const long waitSteps = static_cast<long>(wait.count() / 10);
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // Only async-signal-safe calls from here on: the parent may have threads.
        setsid();
        pid_t grandchild;
        if (posix_spawnp(&grandchild, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            _exit(1);
        const struct timespec step = {0, 10'000'000};
        for (long i = 0; i < waitSteps; ++i) {
            int status = 0;
            if (waitpid(grandchild, &status, WNOHANG) == grandchild)
                _exit(WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1);
            nanosleep(&step, nullptr);
        }
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::vector<std::string> SplitParameters(const std::string& parameters) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false, any = false;
    for (char c : parameters) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (any) out.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    if (any) out.push_back(cur);
    return out;
}

bool HostShell::OpenDocument(const std::string& target) {
    std::string t = target;
    HostFileSystem fs;
    if (auto host = fs.ToHost(target); host && fs.FileExists(target)) t = *host;
    return SpawnDetached({"xdg-open", t}, kOpenDocumentWait);
}

bool HostShell::StartProgram(const std::string& program, const std::string& parameters) {
    HostFileSystem fs;
    auto host = fs.ToHost(program);
    std::vector<std::string> args{host ? *host : program};
    for (auto& p : SplitParameters(parameters)) args.push_back(p);
    return SpawnDetached(args);
}

}  // namespace quobel
