// How the main window answers its preview: which links the view follows itself and which
// go to the shell, which forms open the browser, and what include directives say.
#pragma once
#include <QDateTime>
#include <optional>
#include <string>
#include <vector>

namespace quobel {

class FileSystem;

struct LinkAnswer {
    bool handled = true;      // false: the view follows the link itself
    std::string openInShell;  // not empty: open this through the shell
};

// target as the view passes it; current: the full path of the document shown.
LinkAnswer AnswerLink(const std::string& target, const std::string& current, FileSystem& fs);

// The address a submitted form opens in the browser, or nothing for a form that is left
// alone (not GET, an encoding given, no http(s) action).
std::optional<std::string> FormAddress(const std::string& method, const std::string& encoding,
                                       const std::string& action,
                                       const std::vector<std::string>& results);

// The text of an include directive's command at the moment now.
std::string IncludeText(const std::string& command, const QDateTime& now);

// The program's own images: "?logo" and "?blind" (any case) name the GIF resources.
std::optional<std::string> ResourceImage(const std::string& source);

}  // namespace quobel
