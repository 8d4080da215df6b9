// The reader's texts as one table: a row per text, a column per language.
#include "reader/ReaderTexts.h"

namespace qbkview {

namespace {

// ReaderTexts.inc is read twice with different macro meanings. In this first pass each
// QBK_READER_TEXT row becomes a braced row of its language strings and the language row vanishes,
// so row i of kTexts lines up with the enum value i that the header builds from the same file.
#define QBK_READER_TEXT(id, ...) {__VA_ARGS__},
#define QBK_READER_LANGUAGES(...)
const char* const kTexts[static_cast<int>(T::Count_)][kLanguageCount] = {
#include "resources/texts/ReaderTexts.inc"
};
#undef QBK_READER_TEXT
#undef QBK_READER_LANGUAGES

#define QBK_READER_TEXT(id, ...)
// In the second pass only the language row survives, as one braced list. The semicolon therefore
// follows the include, which closes the declaration of kLanguageNames.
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

QString CountText(int lang, T one, T many, long long n) {
    if (lang < 0 || lang >= kLanguageCount) lang = 0;
    constexpr int kFrench = 4, kIcelandic = 10;
    bool singular = n == 1;
    if (lang == kFrench) singular = n == 0 || n == 1;
    // For example, n = 21 gives 21 % 10 == 1 and 21 % 100 == 21, so the singular is used; n = 11
    // gives the plural.
    if (lang == kIcelandic) singular = n % 10 == 1 && n % 100 != 11;
    return Text(lang, singular ? one : many).arg(n);
}

QString LanguageName(int lang) {
    return QString::fromUtf8(kLanguageNames[(lang < 0 || lang >= kLanguageCount) ? 0 : lang]);
}

QString LanguageCode(int lang) {
    static const char* const codes[kLanguageCount] = {"en", "de", "es", "it", "fr", "nl",
                                                      "eo", "pt", "af", "sv", "is", "tr"};
    return QString::fromLatin1(codes[(lang < 0 || lang >= kLanguageCount) ? 0 : lang]);
}

int LanguageOfLocale(const QLocale& locale) {
    // A locale whose language is not among the twelve codes falls back to 0, English.
    const QString code = QLocale::languageToCode(locale.language());
    for (int i = 0; i < kLanguageCount; ++i)
        if (LanguageCode(i) == code) return i;
    return 0;
}

}  // namespace qbkview
