// The reader's own texts (menus, prompts, messages) in the twelve languages a book can
// choose, in the order of its OutputLanguage number.
#pragma once

#include <QLocale>
#include <QString>

namespace qbkview {

enum class T {
#define QBK_READER_TEXT(id, ...) id,
#define QBK_READER_LANGUAGES(...)
#include "resources/texts/ReaderTexts.inc"
#undef QBK_READER_TEXT
#undef QBK_READER_LANGUAGES
    Count_
};

inline constexpr int kLanguageCount = 12;

// The text in language lang (0 English ... 11 Turkish); out-of-range numbers give English.
QString Text(int lang, T id);
// A count with its noun ("1 hit", "2 hits"): one or many chosen by the language's rule (in
// French 0 and 1 take the singular, in Icelandic every number ending in 1 but 11), "%1"
// replaced by n.
QString CountText(int lang, T one, T many, long long n);
// The language's own name, for the language menu.
QString LanguageName(int lang);
// The language's ISO 639-1 code ("en", "de", ...; Esperanto "eo").
QString LanguageCode(int lang);
// The book language of a locale (by its language alone), or English.
int LanguageOfLocale(const QLocale& locale);

}  // namespace qbkview
