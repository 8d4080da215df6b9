// The string table: every caption and message in English (ids below 1000) and German
// (id + 1000), compiled in from resources/texts. A missing id yields the empty text.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "model/TextIds.h"

namespace quobel {

inline constexpr int kEnglish = 0;
inline constexpr int kGerman = 1;

class Texts {
  public:
    explicit Texts(int uiLanguage = kEnglish) : language_(uiLanguage) {}
    int Language() const { return language_; }
    void SetLanguage(int uiLanguage) { language_ = uiLanguage; }
    // The text id + 1000 x language, or "" when there is none.
    std::string Text(int id) const;
    std::string Text(TextId id) const { return Text(static_cast<int>(id)); }

    // Every entry of both tables, by id.
    static const std::map<int, std::string>& Table();

  private:
    int language_;
};

// Reads "id<TAB>text" lines (# comments, blank lines skipped; \n \r \t \\ escapes).
// Throws std::invalid_argument on a malformed line or a repeated id.
std::map<int, std::string> ParseTextTable(std::string_view data);

// Splits a list text at its line feeds (a non-empty rest after the last one is an entry).
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace quobel
