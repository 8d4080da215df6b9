// The console side of the quobel command: help, version, showing and setting project
// fields, the unattended build, and reading outputs back. Each returns the exit code:
// 0 success, 1 failure, 2 wrong usage.
#pragma once

#include <string>
#include <vector>

namespace quobel {

int RunCommandLine(const std::vector<std::string>& args);

std::string HelpText();

}  // namespace quobel
