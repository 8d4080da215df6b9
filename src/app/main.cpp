// The quobel program: the command line is read first. Console commands, and every command
// on a machine without a display, run without the windowed part; the rest opens windows.
#include <string>
#include <vector>

#include "cli/ConsoleCommands.h"
#ifdef QUOBEL_WITH_GUI
#include "app/GuiMain.h"
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
#ifdef QUOBEL_WITH_GUI
    if (!quobel::IsConsoleCommand(args) && quobel::DisplayAvailable())
        return quobel::RunGui(argc, argv);
#endif
    return quobel::RunCommandLine(args);
}
