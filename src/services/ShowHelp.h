// Help for every window: the reader program opens the help file of the current language at
// a topic ("...HELP.QBK" !1|2|3|topic#anchor).
#pragma once
#include <string>

namespace quobel {

class FileSystem;
class Messages;
class Shell;
class Texts;

// The parameter text the reader is started with.
std::string HelpParameters(const std::string& helpFile, int topic, const std::string& anchor);

void ShowHelp(int topic, const std::string& anchor, const std::string& programFolder,
              const Texts& texts, FileSystem& fs, Messages& messages, Shell& shell);

}  // namespace quobel
