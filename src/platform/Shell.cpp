#include "platform/Shell.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/HostFileSystem.h"

extern char** environ;

namespace quobel {

namespace {

// Starts argv fully detached: a child that spawns the program and exits at once, so no
// zombie stays behind and nothing waits for the program.
bool SpawnDetached(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        setsid();
        pid_t grandchild;
        int rc = posix_spawnp(&grandchild, argv[0], nullptr, nullptr, argv.data(), environ);
        _exit(rc == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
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
    return SpawnDetached({"xdg-open", t});
}

bool HostShell::StartProgram(const std::string& program, const std::string& parameters) {
    HostFileSystem fs;
    auto host = fs.ToHost(program);
    std::vector<std::string> args{host ? *host : program};
    for (auto& p : SplitParameters(parameters)) args.push_back(p);
    return SpawnDetached(args);
}

}  // namespace quobel
