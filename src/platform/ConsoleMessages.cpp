/*
 * Prints a message to standard error as "caption: text", with carriage returns removed, and
 * answers as a user who declines would: No for yes/no, and Cancel where cancel is offered.
 */
#include <cstdio>

#include "platform/Messages.h"

namespace quobel {

MessageAnswer ConsoleMessages::Show(const std::string& caption, const std::string& text,
                                    MessageIcon /*icon*/, MessageButtons buttons) {
    std::string clean;
    for (char c : text)
        if (c != '\r') clean += c;
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), clean.c_str());
    std::fflush(stderr);
    switch (buttons) {
        case MessageButtons::Ok:
            return MessageAnswer::Ok;
        case MessageButtons::YesNo:
            return MessageAnswer::No;
        case MessageButtons::YesNoCancel:
            return MessageAnswer::Cancel;
    }
    // Reached only for a buttons value outside the three cases.
    return MessageAnswer::Ok;
}

}  // namespace quobel
