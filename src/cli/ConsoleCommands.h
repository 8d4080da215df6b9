// The console side of the quobel command: help, version, showing and setting project
// fields, the unattended build, and reading outputs back. Each returns the exit code:
// 0 success, 1 failure, 2 wrong usage.
#pragma once

#include <string>
#include <vector>

namespace quobel {

int RunCommandLine(const std::vector<std::string>& args);
// True for the commands that never open a window: --help, --version, --show, --set, --list,
// --extract, --web-book, and anything with --console, --strict or --linux-exe.
bool IsConsoleCommand(const std::vector<std::string>& args);
// True when a window can be shown: an X11 or Wayland display, or a Qt platform chosen
// through QT_QPA_PLATFORM.
bool DisplayAvailable();
// The unattended-build switch: /c, -c, /C or -C.
bool IsBuildSwitch(const std::string& arg);

std::string HelpText();

}  // namespace quobel
