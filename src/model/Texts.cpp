/*
 * Parses the compiled-in text data into id-to-text maps, merges the English and German maps into
 * one table built on the first call to Table, and answers Text by looking up the id offset by 1000
 * times the language.
 */
#include "model/Texts.h"

#include <stdexcept>

#include "platform/Strings.h"

namespace quobel {

// Generated from resources/texts/*.txt at build time.
extern const char* const kEnglishTextData;
extern const char* const kGermanTextData;

std::map<int, std::string> ParseTextTable(std::string_view data) {
    std::map<int, std::string> table;
    for (std::string line : Split(data, '\n')) {
        // A trailing carriage return is dropped, so lines ending in CRLF parse like lines ending
        // in LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        size_t tab = line.find('\t');
        if (tab == std::string::npos || !AllDigits(line.substr(0, tab)))
            throw std::invalid_argument("malformed text line: " + line);
        int id = std::stoi(line.substr(0, tab));
        std::string text;
        for (size_t i = tab + 1; i < line.size(); ++i) {
            char c = line[i];
            // A backslash as the last character is kept as it is; any other escaped character
            // stands for itself, so a doubled backslash gives one backslash.
            if (c == '\\' && i + 1 < line.size()) {
                char e = line[++i];
                text += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
            } else {
                text += c;
            }
        }
        if (!table.emplace(id, std::move(text)).second)
            throw std::invalid_argument("repeated text id " + std::to_string(id));
    }
    return table;
}

const std::map<int, std::string>& Texts::Table() {
    static const std::map<int, std::string> table = [] {
        auto all = ParseTextTable(kEnglishTextData);
        // emplace keeps the entry already present, so an id found in both tables keeps its English
        // text without throwing.
        for (auto& [id, text] : ParseTextTable(kGermanTextData)) all.emplace(id, text);
        return all;
    }();
    return table;
}

std::string Texts::Text(int id) const {
    const auto& table = Table();
    // With German (1), id 5 is looked up as 1005.
    auto it = table.find(id + 1000 * language_);
    return it == table.end() ? std::string() : it->second;
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> out = Split(text, '\n');
    // Text ending in a line feed leaves an empty last piece, which is dropped: "a\nb\n" gives "a"
    // and "b".
    if (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

}  // namespace quobel
