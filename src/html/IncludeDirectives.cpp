// Expanding "<!--#command params-->" directives while a page is served.
#include "html/IncludeDirectives.h"

#include "platform/Shell.h"

namespace quobel {

std::string ExpandIncludes(std::string_view page, const IncludeAnswer& answer) {
    // For "a<!--#date long-->b", the output is "a", then answer("date", {"long"}), then "b".
    static constexpr std::string_view kOpen = "<!--#", kClose = "-->";
    std::string out;
    out.reserve(page.size());
    size_t pos = 0;
    while (true) {
        size_t start = page.find(kOpen, pos);
        if (start == std::string_view::npos) break;
        size_t end = page.find(kClose, start + kOpen.size());
        // An unterminated directive ends the scan, and the rest of the page is copied unchanged.
        if (end == std::string_view::npos) break;
        std::vector<std::string> words = SplitParameters(
            std::string(page.substr(start + kOpen.size(), end - start - kOpen.size())));
        out.append(page.substr(pos, start - pos));
        // A directive with no words, such as "<!--#-->", is removed and nothing replaces it.
        if (!words.empty()) {
            std::string command = words.front();
            words.erase(words.begin());
            out += answer(command, words);
        }
        pos = end + kClose.size();
    }
    out.append(page.substr(pos));
    return out;
}

}  // namespace quobel
