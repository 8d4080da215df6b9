// Shortening a path to a width (see PathShortening.h).
#include "app/PathShortening.h"

#include <algorithm>

namespace quobel {

namespace {

// The largest n in [0, limit] for which fits(n) holds; fits is monotone (true, then false).
template <typename Fits>
size_t LongestFitting(size_t limit, Fits fits) {
    size_t lo = 0, hi = limit;
    while (lo < hi) {
        size_t mid = (lo + hi + 1) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

}  // namespace

std::string ShortenPathToWidth(const std::string& text, int avail, const TextWidth& width) {
    if (width(text) <= avail) return text;
    size_t cut = text.find_last_of("\\/:");
    const std::string folder = cut == std::string::npos ? std::string() : text.substr(0, cut + 1);
    const std::string name = text.substr(folder.size());
    const int budget = std::max(35, (avail - width("..." + name)) / 2);
    const size_t p = LongestFitting(folder.size(),
                                    [&](size_t n) { return width(folder.substr(0, n)) <= budget; });
    const std::string rest = folder.substr(p);
    const size_t s = LongestFitting(
        rest.size(), [&](size_t n) { return width(rest.substr(rest.size() - n)) <= budget; });
    return folder.substr(0, p) + "..." + rest.substr(rest.size() - s) + name;
}

}  // namespace quobel
