// The page scanner's throughput: the four attribute passes over every page of a site, held
// in memory, against finding the same pages' tags (each "<" and its ">") in the same run.
//
//     scan_bench SITE_FOLDER [--rounds N]
//
// Prints MB/s on one core for both and their ratio; a page whose attributes are not
// references should cost the scanner little more than finding its tags.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "build/PageScanner.h"

namespace {

using Clock = std::chrono::steady_clock;

// Leaves every value as it stands: what is measured is the scanning, not the resolving.
class LeaveAll : public quobel::ValueResolver {
  public:
    std::optional<std::string> Replacement(const quobel::ScannedValue&) override {
        ++values;
        return std::nullopt;
    }
    bool Continue() override { return true; }
    size_t values = 0;
};

size_t FindTags(const std::string& text) {
    size_t tags = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while ((p = static_cast<const char*>(std::memchr(p, '<', end - p)))) {
        const char* close = static_cast<const char*>(std::memchr(p, '>', end - p));
        if (!close) break;
        ++tags;
        p = close + 1;
    }
    return tags;
}

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) == "--help") {
        std::fprintf(stderr, "usage: scan_bench SITE_FOLDER [--rounds N]\n");
        return argc < 2 ? 2 : 0;
    }
    int rounds = 3;
    if (argc >= 4 && std::string(argv[2]) == "--rounds") rounds = std::max(1, std::atoi(argv[3]));
    std::vector<std::string> pages;
    size_t bytes = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(argv[1])) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".htm" && ext != ".html")) continue;
        std::ifstream in(e.path(), std::ios::binary);
        pages.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        bytes += pages.back().size();
    }
    if (pages.empty()) {
        std::fprintf(stderr, "scan_bench: no pages in %s\n", argv[1]);
        return 1;
    }
    double tagTime = 1e30, scanTime = 1e30;
    size_t tags = 0, values = 0;
    for (int r = 0; r < rounds; ++r) {
        auto start = Clock::now();
        tags = 0;
        for (const std::string& page : pages) tags += FindTags(page);
        tagTime = std::min(tagTime, Seconds(start));

        start = Clock::now();
        LeaveAll resolver;
        std::string text, out;
        for (const std::string& page : pages) {
            text = page;
            bool inTag = false;
            for (std::string_view attribute : quobel::kScannedAttributes) {
                bool changed = false;
                quobel::ScanAttributeChanges(text, out, attribute, inTag, resolver, changed);
                if (changed) text.swap(out);
            }
        }
        scanTime = std::min(scanTime, Seconds(start));
        values = resolver.values;
    }
    const double mb = bytes / 1e6;
    std::printf("pages: %zu, %.1f MB, %zu tags, %zu values\n", pages.size(), mb, tags, values);
    std::printf("finding the tags:      %8.1f MB/s on one core\n", mb / tagTime);
    std::printf("scanning (4 passes):   %8.1f MB/s on one core\n", mb / scanTime);
    std::printf("scanning / finding tags: %.2f x the time\n", scanTime / tagTime);
    return 0;
}
