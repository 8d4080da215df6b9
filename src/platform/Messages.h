// Message boxes as a service: the windows show them with QMessageBox, the console prints
// them to standard error, and tests script the answers and record every call.
#pragma once

#include <string>

namespace quobel {

enum class MessageIcon { Warning, Error, Question, Information };
enum class MessageButtons { Ok, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Yes, No, Cancel };

class Messages {
  public:
    virtual ~Messages() = default;
    virtual MessageAnswer Show(const std::string& caption, const std::string& text,
                               MessageIcon icon, MessageButtons buttons) = 0;
};

// Prints "caption: text" to standard error. Questions cannot be asked on the console, so
// they get the answer that changes nothing: No, or Cancel where it is offered.
class ConsoleMessages : public Messages {
  public:
    MessageAnswer Show(const std::string& caption, const std::string& text, MessageIcon icon,
                       MessageButtons buttons) override;
};

}  // namespace quobel
