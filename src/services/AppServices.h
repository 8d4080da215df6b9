// The services the windows use, passed in so that tests can stand in their own: files,
// the settings store, the shell, message boxes, file dialogs and chance.
#pragma once
#include <string>

namespace quobel {

class FileSystem;
class SettingsStore;
class Shell;
class Messages;
class FileDialogs;
class Random;

struct AppServices {
    FileSystem& fs;
    SettingsStore& store;
    Shell& shell;
    Messages& messages;
    FileDialogs& dialogs;
    Random& random;
    std::string programFolder;    // Windows form, with a trailing "\"
    std::string programFile;      // Windows form
    std::string programHostFile;  // the running program as the host names it
    std::string dataFolder;       // where desktop entries go (host path); "" writes none
};

}  // namespace quobel
