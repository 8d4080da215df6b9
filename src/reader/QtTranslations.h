// Qt's own texts in the book's language, where the installed Qt has them: the standard
// buttons of message boxes (Yes, No), file dialogs and line edits (qtbase, or the older
// complete "qt" catalogue), and the engine's context menu (qtwebengine); the locale that
// numbers and the engine's pages follow, and the languages a page is told it may use.
#pragma once

class QWebEnginePage;

namespace qbkview {

// Replaces the translators installed before; English installs none. Returns how many
// catalogues were found for the language.
int UseQtTranslations(int language);
// The page's engine actions (its context menu) in the translations installed now, and the
// page's profile asking for the language (navigator.language).
void UseEngineLanguage(QWebEnginePage* page, int language);

}  // namespace qbkview
