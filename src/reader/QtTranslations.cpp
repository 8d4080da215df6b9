// Qt's catalogues from its translations folder, by the book language's locale.
#include "reader/QtTranslations.h"

#include <QAction>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <memory>
#include <vector>

#include "reader/ReaderTexts.h"

namespace qbkview {

namespace {

std::vector<std::unique_ptr<QTranslator>>& Installed() {
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}

QLocale LocaleOf(int language) {
    // The books' Portuguese is that of Portugal (ficheiro, palavra-passe).
    const QString code = LanguageCode(language);
    return QLocale(code == "pt" ? QString("pt_PT") : code);
}

bool Install(const QLocale& locale, const QString& catalogue) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, catalogue, "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator.get()))
        return false;
    Installed().push_back(std::move(translator));
    return true;
}

// The engine names its context menu's entries with these English texts in the context
// "RenderViewContextMenuQt"; older catalogues (Spanish) have them under "QWebEnginePage"
// with the older wording.
constexpr struct {
    QWebEnginePage::WebAction action;
    const char* text;
    const char* older;
} kEngineActions[] = {
    {QWebEnginePage::Back, "Back", "Back"},
    {QWebEnginePage::Forward, "Forward", "Forward"},
    {QWebEnginePage::Reload, "Reload", "Reload"},
    {QWebEnginePage::Cut, "Cut", "Cut"},
    {QWebEnginePage::Copy, "Copy", "Copy"},
    {QWebEnginePage::Paste, "Paste", "Paste"},
    {QWebEnginePage::Undo, "Undo", "Undo"},
    {QWebEnginePage::Redo, "Redo", "Redo"},
    {QWebEnginePage::SelectAll, "Select all", "Select All"},
    {QWebEnginePage::PasteAndMatchStyle, "Paste and match style", "Paste and Match Style"},
    {QWebEnginePage::CopyLinkToClipboard, "Copy link address", "Copy Link URL"},
    {QWebEnginePage::CopyImageToClipboard, "Copy image", "Copy Image"},
    {QWebEnginePage::CopyImageUrlToClipboard, "Copy image address", "Copy Image URL"},
    {QWebEnginePage::DownloadImageToDisk, "Save image", "Save Image"},
    {QWebEnginePage::CopyMediaUrlToClipboard, "Copy media address", "Copy Media URL"},
};

}  // namespace

int UseQtTranslations(int language) {
    for (auto& t : Installed()) QCoreApplication::removeTranslator(t.get());
    Installed().clear();
    const QLocale locale = LocaleOf(language);
    QLocale::setDefault(locale);
    if (language <= 0 || language >= kLanguageCount) return 0;
    int found = 0;
    // qtbase where there is one (Brazil's for Portuguese: Yes and No are the same words);
    // otherwise the older complete catalogue, whose contexts Qt 6 partly still uses (Swedish).
    if (Install(locale, "qtbase") ||
        (LanguageCode(language) == "pt" && Install(QLocale("pt_BR"), "qtbase")) ||
        Install(locale, "qt"))
        ++found;
    if (Install(locale, "qtwebengine")) ++found;
    return found;
}

void UseEngineLanguage(QWebEnginePage* page, int language) {
    page->profile()->setHttpAcceptLanguage(LocaleOf(language).bcp47Name());
    for (const auto& a : kEngineActions) {
        QString text = QCoreApplication::translate("RenderViewContextMenuQt", a.text);
        if (text == QLatin1String(a.text))
            text = QCoreApplication::translate("QWebEnginePage", a.older);
        if (text == QLatin1String(a.older)) text = QString::fromLatin1(a.text);
        page->action(a.action)->setText(text);
    }
}

}  // namespace qbkview
