// The reader's texts as one table: a row per text, a column per language.
#include "reader/ReaderTexts.h"

namespace qbkview {

namespace {

#define QBK_READER_TEXT(id, ...) {__VA_ARGS__},
#define QBK_READER_LANGUAGES(...)
const char* const kTexts[static_cast<int>(T::Count_)][kLanguageCount] = {
#include "resources/texts/ReaderTexts.inc"
};
#undef QBK_READER_TEXT
#undef QBK_READER_LANGUAGES

#define QBK_READER_TEXT(id, ...)
#define QBK_READER_LANGUAGES(...) \
    { __VA_ARGS__ }
const char* const kLanguageNames[kLanguageCount] =
#include "resources/texts/ReaderTexts.inc"
    ;
#undef QBK_READER_TEXT
#undef QBK_READER_LANGUAGES

}  // namespace

QString Text(int lang, T id) {
    if (lang < 0 || lang >= kLanguageCount) lang = 0;
    return QString::fromUtf8(kTexts[static_cast<int>(id)][lang]);
}

QString LanguageName(int lang) {
    return QString::fromUtf8(kLanguageNames[(lang < 0 || lang >= kLanguageCount) ? 0 : lang]);
}

}  // namespace qbkview
