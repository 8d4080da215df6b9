// Where the running program lies: the folder of the executable (QUOBEL_HOME overrides),
// in Windows form with a trailing "\". The reader program and the brand mark live there.
#pragma once

#include <string>

namespace quobel {

// The folder of the running executable, or $QUOBEL_HOME when set.
std::string ProgramFolder();
// Full path of the running executable in Windows form.
std::string ProgramFile();
// The running executable as the host names it ("" when it cannot be told).
std::string ProgramHostFile();

}  // namespace quobel
