// The quobel program: the command line is read first. Console commands, and every command
// on a machine without a display, run without the windowed part; the rest opens windows,
// which live in a module beside the program that is loaded only then.
#include <string>
#include <vector>

#include "cli/ConsoleCommands.h"
#ifdef QUOBEL_WINDOWS_MODULE
#include <dlfcn.h>

#include <cstdio>

#include "platform/ProgramFolder.h"

namespace {

int RunWindows(int argc, char** argv) {
    const std::string program = quobel::ProgramHostFile();
    const std::string file = program.substr(0, program.rfind('/') + 1) + QUOBEL_WINDOWS_MODULE;
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    using Run = int (*)(int, char**);
    Run run = module ? reinterpret_cast<Run>(dlsym(module, "QuobelRunWindows")) : nullptr;
    if (!run) {
        std::fprintf(stderr, "quobel: the windows cannot be opened: %s\n", dlerror());
        return 1;
    }
    return run(argc, argv);
}

}  // namespace
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
#ifdef QUOBEL_WINDOWS_MODULE
    if (!quobel::IsConsoleCommand(args) && quobel::DisplayAvailable())
        return RunWindows(argc, argv);
#endif
    return quobel::RunCommandLine(args);
}
