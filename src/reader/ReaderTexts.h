// The reader's own texts (menus, prompts, messages) in the twelve languages a book can
// choose, in the order of its OutputLanguage number.
#pragma once

#include <QString>

namespace qbkview {

enum class T {
    File,
    Print,
    Close,
    Edit,
    Copy,
    SelectAll,
    Find,
    Go,
    Back,
    Forward,
    Home,
    Search,
    Language,
    StartPassword,
    EndPassword,
    WrongPassword,
    FindPrompt,
    SearchPrompt,
    ResultsFor,
    NoResults,
    Hits,
    OpenExtra,
    NotFound,
    CannotOpen,
    IndexPending,
    Title,
    Count_
};

inline constexpr int kLanguageCount = 12;

// The text in language lang (0 English ... 11 Turkish); out-of-range numbers give English.
QString Text(int lang, T id);
// The language's own name, for the language menu.
QString LanguageName(int lang);

}  // namespace qbkview
