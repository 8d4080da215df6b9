// Settings block, help argument and entry types for the reader, without Qt.
#include "reader/Book.h"

#include <algorithm>
#include <utility>

#include "model/PresentationOptions.h"
#include "platform/Strings.h"

namespace qbkview {

using quobel::Trim;
using quobel::UpperAscii;

namespace {

int Number(const std::string& text, int fallback, int lo, int hi) {
    std::string t = Trim(text);
    if (t.empty() || t.size() > 6 || !quobel::AllDigits(t)) return fallback;
    int v = std::stoi(t);
    return (v < lo || v > hi) ? fallback : v;
}

std::string Extension(std::string_view name) {
    // Upper-cased text after the last dot, so "a.tar.gz" gives "GZ"; a name with no dot gives an
    // empty text, which matches no table below.
    size_t dot = name.find_last_of('.');
    return dot == std::string_view::npos ? std::string() : UpperAscii(name.substr(dot + 1));
}

}  // namespace

BookSettings ParseBookSettings(std::string_view block) {
    using quobel::Switch;
    // Where each switch goes; what its stored value means is the switch's own rule.
    static const std::pair<Switch, bool BookSettings::*> kSwitches[] = {
        {Switch::LanguageMenu, &BookSettings::languageMenu},
        {Switch::WindowBorder, &BookSettings::border},
        {Switch::ExtraCloseButton, &BookSettings::extraCloseButton},
        {Switch::FixedBorder, &BookSettings::fixedBorder},
        {Switch::MenuBar, &BookSettings::menuBar},
        {Switch::NavBar, &BookSettings::navBar},
        {Switch::StatusBar, &BookSettings::statusBar},
        {Switch::NoCopy, &BookSettings::noCopy},
        {Switch::NoPrint, &BookSettings::noPrint},
        {Switch::NoSearch, &BookSettings::noSearch},
        {Switch::FullTextSearch, &BookSettings::fullTextSearch},
        {Switch::NoExternalLinks, &BookSettings::noExternalLinks},
        {Switch::NoKeyCombinations, &BookSettings::noKeyCombinations},
        {Switch::NoSaveImage, &BookSettings::noSaveImage},
        {Switch::NoPrintScreen, &BookSettings::noPrintScreen},
        {Switch::StartPassword, &BookSettings::startPasswordOn},
        {Switch::EndPassword, &BookSettings::endPasswordOn},
        {Switch::OpenWithoutAsking, &BookSettings::openWithoutAsking},
    };
    BookSettings s;
    // A block of any other size is not read at all, so every setting keeps its default.
    if (block.size() != quobel::kSettingsBlockSize) return s;
    for (const auto& [name, raw] : quobel::DescribeSettingsBlock(block)) {
        const std::string v = Trim(raw);
        // A field with a switch rule sets each table member whose Switch equals the rule's, with
        // IsOn turning the stored text into the member's value.
        if (const quobel::SwitchRule* rule = quobel::RuleOfField(name)) {
            for (const auto& [which, member] : kSwitches)
                if (which == rule->which) s.*member = quobel::IsOn(*rule, v);
        } else if (name == "StartEntry") {
            // Entries count from 1; a missing or out-of-range value falls back to entry 2, the
            // struct's default, as each fallback below matches its member's default.
            s.startEntry = static_cast<size_t>(Number(v, 2, 1, 99));
        } else if (name == "OutputLanguage") {
            s.language = Number(v, 0, 0, 11);
        } else if (name == "WindowMode") {
            s.windowMode = Number(v, 2, 0, 2);
        } else if (name == "WindowWidth") {
            s.width = Number(v, 750, 100, 20000);
        } else if (name == "WindowHeight") {
            s.height = Number(v, 540, 100, 20000);
        } else if (name == "SearchTargetFrame") {
            s.searchTargetFrame = v;
        } else if (name == "StartPassword") {
            s.startPassword = v;
        } else if (name == "EndPassword") {
            s.endPassword = v;
        }
    }
    return s;
}

std::optional<HelpRequest> ParseHelpArgument(std::string_view arg) {
    // Only an argument beginning with "!" is a help request; anything else gives no value.
    if (arg.empty() || arg.front() != '!') return std::nullopt;
    const size_t bar = arg.find_last_of('|');
    // Everything up to the last "|" is dropped, or only the "!" when there is none:
    // "!1|2|3|INDEX#top" gives topic "INDEX" and anchor "top", "!INDEX" gives "INDEX" and no
    // anchor.
    std::string_view last = bar == std::string_view::npos ? arg.substr(1) : arg.substr(bar + 1);
    HelpRequest r;
    const size_t hash = last.find('#');
    // The topic is trimmed but the anchor is kept byte for byte; a "#" with nothing after it gives
    // an empty anchor.
    r.topic = Trim(last.substr(0, hash));
    if (hash != std::string_view::npos) r.anchor = std::string(last.substr(hash + 1));
    return r;
}

size_t TopicEntry(const std::vector<quobel::ContainerEntry>& entries, std::string_view topic) {
    if (topic.empty()) return 0;
    // Topic "intro" looks for "TOPICINTRO.HTM" and "TOPICINTRO.HTML"; entry names are upper-cased
    // as well, so only the case of a-z is ignored.
    const std::string htm = "TOPIC" + UpperAscii(topic) + ".HTM", html = htm + "L";
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string name = UpperAscii(entries[i].name);
        // The first match wins, counted from 1 so that 0 can mean none.
        if (name == htm || name == html) return i + 1;
    }
    return 0;
}

std::string ContentTypeOfEntry(std::string_view name) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {"HTM", "text/html"},    {"HTML", "text/html"},      {"CSS", "text/css"},
        {"GIF", "image/gif"},    {"JPG", "image/jpeg"},      {"JPEG", "image/jpeg"},
        {"BMP", "image/bmp"},    {"PNG", "image/png"},       {"SVG", "image/svg+xml"},
        {"ICO", "image/x-icon"}, {"WEBP", "image/webp"},     {"JS", "text/javascript"},
        {"TXT", "text/plain"},   {"WAV", "audio/wav"},       {"MID", "audio/midi"},
        {"MP3", "audio/mpeg"},   {"PDF", "application/pdf"},
    };
    const std::string ext = Extension(name);
    for (const auto& [e, type] : kTypes)
        if (ext == e) return type;
    // No extension, or one missing from the table, is served as a plain byte stream.
    return "application/octet-stream";
}

bool ShownByEngine(std::string_view name) {
    static const char* const kShown[] = {"HTM", "HTML", "CSS", "GIF",  "JPG", "JPEG", "BMP",
                                         "PNG", "SVG",  "ICO", "WEBP", "JS",  "TXT"};
    const std::string ext = Extension(name);
    return std::any_of(std::begin(kShown), std::end(kShown),
                       [&](const char* e) { return ext == e; });
}

bool OpenableExtra(std::string_view name) {
    // Formats whose programs show them without running anything the file brings (office
    // formats that may carry macros are left out).
    static const char* const kOpenable[] = {
        "PDF",  "RTF",  "ODT", "ODS", "ODP",  "DOCX", "XLSX", "PPTX", "WAV", "MID",
        "MIDI", "MP3",  "OGG", "OGA", "OGV",  "OPUS", "FLAC", "AAC",  "M4A", "MP4",
        "M4V",  "WEBM", "AVI", "MPG", "MPEG", "MOV",  "WMA",  "WMV",  "TIF", "TIFF",
    };
    // Only the last extension counts, so "report.pdf.exe" gives "EXE" and is refused.
    const std::string ext = Extension(name);
    return std::any_of(std::begin(kOpenable), std::end(kOpenable),
                       [&](const char* e) { return ext == e; });
}

std::string SafeEntryFileName(size_t n, std::string_view name) {
    std::string out = std::to_string(n);
    // The number is padded with zeros to at least four digits, and larger numbers keep all of
    // theirs: entry 7 named "my file.htm" becomes "0007-my_file.htm".
    out.insert(0, out.size() < 4 ? 4 - out.size() : 0, '0');
    out += '-';
    for (char c : name) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
        // Every other byte, "/" and "\" and each byte of a multi-byte character included, becomes
        // "_", so the name cannot leave the folder.
        out += keep ? c : '_';
    }
    // Removes bytes from position 5 on until 120 remain, so the first 5 and the last 115 stay: a
    // 150-byte result loses 30 bytes after "NNNN-".
    if (out.size() > 120) out.erase(5, out.size() - 120);  // keeps the extension at the end
    return out;
}

}  // namespace qbkview
