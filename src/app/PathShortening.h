// Fitting a path into a panel: the middle of its folder part gives way to "...", measured
// with the panel's font, so the start of the folder and the file name stay readable.
#pragma once
#include <functional>
#include <string>

namespace quobel {

using TextWidth = std::function<int(const std::string&)>;

// text unchanged when it fits into avail pixels; otherwise prefix + "..." + suffix + name,
// where prefix and suffix are the longest ends of the folder part each fitting into half of
// what the name leaves (at least 35 pixels).
std::string ShortenPathToWidth(const std::string& text, int avail, const TextWidth& width);

}  // namespace quobel
