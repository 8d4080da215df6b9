// The find bar: incremental find on the page shown with the engine's own matching.
#include "reader/FindBar.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QToolButton>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "reader/ReaderTexts.h"

namespace qbkview {

// The bar starts hidden and gets its texts for language 0 until the owner calls SetLanguage; the
// line edit's event filter is installed first so that eventFilter sees its keys.
FindBar::FindBar(QWebEnginePage* page, QWidget* parent) : QToolBar(parent), page_(page) {
    setObjectName("tbFind");
    setMovable(false);
    edFind_ = new QLineEdit(this);
    edFind_->setObjectName("edFind");
    edFind_->setClearButtonEnabled(true);
    edFind_->setMaximumWidth(320);
    edFind_->installEventFilter(this);
    addWidget(edFind_);
    auto button = [this](const char* name, const char* text) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(QString::fromUtf8(text));
        addWidget(b);
        return b;
    };
    btnPrevious_ = button("btnFindPrevious", "\u25b2");
    btnNext_ = button("btnFindNext", "\u25bc");
    lblMatches_ = new QLabel(this);
    lblMatches_->setObjectName("lblFindMatches");
    lblMatches_->setContentsMargins(8, 0, 8, 0);
    addWidget(lblMatches_);
    auto* spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(spacer);
    btnClose_ = button("btnFindClose", "\u2715");
    btnClose_->setAutoRaise(true);

    // Every keystroke finds again from the start, as browsers do.
    connect(edFind_, &QLineEdit::textChanged, this, [this] { Find(false); });
    connect(btnNext_, &QToolButton::clicked, this, [this] { Find(false); });
    connect(btnPrevious_, &QToolButton::clicked, this, [this] { Find(true); });
    connect(btnClose_, &QToolButton::clicked, this, &FindBar::Close);
    // findTextFinished comes back asynchronously after each findText call; ShowResult turns it
    // into the match label.
    connect(page_, &QWebEnginePage::findTextFinished, this, &FindBar::ShowResult);
    // Esc anywhere in the bar closes it; F3 and Shift+F3 find on from anywhere in the window.
    new QShortcut(Qt::Key_Escape, this, this, &FindBar::Close, Qt::WidgetWithChildrenShortcut);
    // This shortcut belongs to the window, not the bar, so F3 also fires while the bar is hidden;
    // it then opens the bar instead of finding, and Shift+F3 on a hidden bar does nothing.
    new QShortcut(QKeySequence::FindNext, parent, this,
                  [this] { isVisible() ? Find(false) : Open(); });
    new QShortcut(QKeySequence::FindPrevious, parent, this, [this] {
        if (isVisible()) Find(true);
    });
    // Another page has no matches of the old one.
    connect(page_, &QWebEnginePage::loadStarted, lblMatches_, &QLabel::clear);
    hide();
    SetLanguage(0);
}

void FindBar::Open() {
    // A disabled bar is never shown, and that includes through the F3 shortcut.
    if (!isEnabled()) return;
    show();
    edFind_->setFocus(Qt::ShortcutFocusReason);
    edFind_->selectAll();
    // When the bar is reopened with text left from before, that text is searched at once, so the
    // highlight and the count come back.
    if (!edFind_->text().isEmpty()) Find(false);
}

void FindBar::Close() {
    hide();
    // Finding an empty string takes the engine's highlight of the last find away.
    page_->findText(QString());
    lblMatches_->clear();
    // forPage gives null for a page without a view; focus then stays where it is.
    if (auto* view = QWebEngineView::forPage(page_)) view->setFocus(Qt::OtherFocusReason);
}

void FindBar::Find(bool backward) {
    if (!isEnabled()) return;
    const QString text = edFind_->text();
    // An empty text is never sent as a search. Deleting the last character clears the highlight
    // and the count instead.
    if (text.isEmpty()) {
        page_->findText(QString());
        lblMatches_->clear();
        return;
    }
    page_->findText(text, backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags());
}

void FindBar::ShowResult(const QWebEngineFindTextResult& result) {
    // The edit may have been emptied after the request went out; a late result must not bring back
    // a count then.
    if (edFind_->text().isEmpty()) return lblMatches_->clear();
    lblMatches_->setText(
        result.numberOfMatches() == 0
            ? Text(language_, T::NoMatches)
            : Text(language_, T::MatchOf).arg(result.activeMatch()).arg(result.numberOfMatches()));
}

void FindBar::SetLanguage(int language) {
    language_ = language;
    edFind_->setPlaceholderText(Text(language, T::FindPrompt));
    btnPrevious_->setToolTip(Text(language, T::FindPrevious));
    btnNext_->setToolTip(Text(language, T::FindNext));
    // Any '&' mnemonic marker in the shared Close text is dropped, because a tooltip would show it
    // literally.
    btnClose_->setToolTip(QString(Text(language, T::Close)).remove('&'));
    lblMatches_->clear();
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edFind_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Shift turns each of the three keys backward, so Shift+Return goes to the previous match,
        // as Shift+F3 does.
        const bool shift = key->modifiers() & Qt::ShiftModifier;
        switch (key->key()) {
            case Qt::Key_Escape:
                Close();
                // Returning true consumes the key, so the line edit itself never gets Esc, Return
                // or F3.
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_F3:
                Find(shift);
                return true;
            default:
                break;
        }
    }
    return QToolBar::eventFilter(watched, event);
}

}  // namespace qbkview
