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

// An image the view asks for: the program's own, or the file source names from the folder
// of document; nothing when there is none.
std::optional<std::string> PreviewImage(const std::string& source, const std::string& document,
                                        FileSystem& fs);

// Alt+Left goes back (-1) and Alt+Right forward (1) where the history allows; 0 otherwise.
int HistoryStep(int key, Qt::KeyboardModifiers modifiers, bool canGoBack, bool canGoForward);

// The status bar's text for the link under the mouse: a file as the host names it, its
// "#mark" kept as it stands; any other target as it is.
std::string LinkStatusText(const std::string& target, FileSystem& fs);

}  // namespace quobel
