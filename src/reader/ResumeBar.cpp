// The offer to continue: loads the remembered page and scrolls it once it has loaded.
#include "reader/ResumeBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebEnginePage>

#include "reader/ReaderTexts.h"

namespace qbkview {

// Builds the bar hidden, then makes a new central widget that stacks the bar above the view.
// Showing the bar pushes the page down instead of covering it. This replaces the window's central
// widget.
ResumeBar::ResumeBar(QWebEnginePage* page, QWidget* view, QMainWindow* window)
    : QFrame(window), page_(page) {
    setObjectName("barResume");
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    label_ = new QLabel(this);
    label_->setObjectName("lblResume");
    label_->setTextFormat(Qt::PlainText);  // a title from the book is never markup
    label_->setWordWrap(true);
    btnContinue_ = new QPushButton(this);
    btnContinue_->setObjectName("btnResume");
    btnDismiss_ = new QPushButton(this);
    btnDismiss_->setObjectName("btnResumeDismiss");
    layout->addWidget(label_, 1);
    layout->addWidget(btnContinue_);
    layout->addWidget(btnDismiss_);
    connect(btnContinue_, &QPushButton::clicked, this, &ResumeBar::Continue);
    // Dismiss only hides the bar; the stored url, scroll and title stay until the next Offer.
    connect(btnDismiss_, &QPushButton::clicked, this, &QWidget::hide);
    hide();

    auto* central = new QWidget(window);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(this);
    column->addWidget(view, 1);
    window->setCentralWidget(central);
}

void ResumeBar::Offer(const QUrl& url, QPointF scroll, const QString& title) {
    url_ = url;
    scroll_ = scroll;
    title_ = title;
    // The question is worded in the current language_, so SetLanguage should have run before the
    // first Offer.
    ShowQuestion();
    show();
}

void ResumeBar::Continue() {
    hide();
    // Coordinates are rounded to whole pixels, so (12.6, 340.4) becomes window.scrollTo(13, 340).
    const QString scrollTo =
        QString("window.scrollTo(%1, %2)").arg(qRound(scroll_.x())).arg(qRound(scroll_.y()));
    // A scroll of (0, 0) is the top of the page, so the page is loaded with no script afterwards.
    if (scroll_.isNull()) return page_->load(url_);
    // The connection is made before load so that its finish is not missed. Being single-shot, it
    // fires for the next loadFinished only, even a failed one, where ok is false and nothing is
    // scrolled.
    connect(
        page_, &QWebEnginePage::loadFinished, this,
        [this, scrollTo](bool ok) {
            if (ok) page_->runJavaScript(scrollTo);
        },
        Qt::SingleShotConnection);
    page_->load(url_);
}

void ResumeBar::ShowQuestion() {
    label_->setText(Text(language_, T::ResumeQuestion).arg(title_));
}

// Retranslates both buttons and the question; the kept title lets the question be rebuilt while
// the bar is showing.
void ResumeBar::SetLanguage(int language) {
    language_ = language;
    btnContinue_->setText(Text(language, T::Resume));
    btnDismiss_->setText(Text(language, T::NoThanks));
    ShowQuestion();
}

}  // namespace qbkview
