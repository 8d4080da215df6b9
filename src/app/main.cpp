// The quobel program: the command line is read first; a build without a display never
// starts the windowed part.
#include <string>
#include <vector>

#include "app/ConsoleCommands.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return quobel::RunCommandLine(args);
}
