// Include directives in a served page: "<!--#command param ...-->" is replaced by the text
// the owner answers for the command, so a page can show today's date and the like.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quobel {

using IncludeAnswer =
    std::function<std::string(const std::string& command, const std::vector<std::string>& params)>;

// Replaces every directive by the answer for its command (the word after "#") and its
// blank-separated parameters (double quotes group). Other comments stay as they are.
std::string ExpandIncludes(std::string_view page, const IncludeAnswer& answer);

}  // namespace quobel
