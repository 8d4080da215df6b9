// Where the reader's pages may navigate (see ReaderPage.h).
#include "reader/ReaderPage.h"

#include <QTimer>
#include <QWebEngineView>

#include "reader/Book.h"
#include "reader/EntryScheme.h"
#include "reader/ReaderWindow.h"

namespace qbkview {

namespace {

bool WebOrMail(const QUrl& url) {
    const QString scheme = url.scheme();
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

// The engine reports a script's a.click(), location change or form.submit() as a link
// click too: only the person's own click or key, just before, hands something over.
bool Clicked(QWebEnginePage::NavigationType type) {
    return type == QWebEnginePage::NavigationTypeLinkClicked ||
           type == QWebEnginePage::NavigationTypeFormSubmitted;
}

// An entry that the engine does not show: the desktop's program opens it, after the click.
bool HandledAsExtra(ReaderWindow& window, const QUrl& url, bool clicked) {
    const size_t n = EntryOf(url, window.Book().Entries().size());
    if (!n || ShownByEngine(window.Book().Entry(n).name)) return false;
    if (clicked && window.TakeUserGesture()) window.OpenExtra(n);
    return true;
}

// Links to the web and mail that the person follows go to the desktop, when the book
// allows; nothing else (other schemes, frames, refreshes, scripts) leaves the book.
void LeaveTheBook(ReaderWindow& window, const QUrl& url, bool clicked) {
    if (clicked && WebOrMail(url) && window.TakeUserGesture()) window.OpenExternalLink(url);
}

}  // namespace

ReaderPage::ReaderPage(QWebEngineProfile* profile, ReaderWindow& window)
    : QWebEnginePage(profile, &window), window_(window) {}

bool ReaderPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    const QString scheme = url.scheme();
    if (scheme == kScheme) {
        if (HandledAsExtra(window_, url, Clicked(type))) return false;
        if (isMainFrame) window_.NewPage();
        return true;
    }
    if (scheme == "about" || scheme == "data") return true;
    LeaveTheBook(window_, url, Clicked(type));
    return false;
}

QWebEnginePage* ReaderPage::createWindow(WebWindowType) {
    // The reader has a single window: the new one's navigation is taken over, so that the
    // view keeps its history (a page given back here would replace it, Back and all).
    if (window_.findChildren<NewWindowPage*>().size() >= NewWindowPage::kMaxWaiting) return nullptr;
    return new NewWindowPage(profile(), window_);
}

void ReaderPage::javaScriptAlert(const QUrl&, const QString& msg) {
    window_.ScriptDialog(msg, false, {}, nullptr);
}

bool ReaderPage::javaScriptConfirm(const QUrl&, const QString& msg) {
    return window_.ScriptDialog(msg, true, {}, nullptr);
}

bool ReaderPage::javaScriptPrompt(const QUrl&, const QString& msg, const QString& defaultValue,
                                  QString* result) {
    return window_.ScriptDialog(msg, true, defaultValue, result);
}

NewWindowPage::NewWindowPage(QWebEngineProfile* profile, ReaderWindow& window)
    : QWebEnginePage(profile, &window), window_(window) {
    // A window that never navigates (window.open() of nothing) does not stay.
    QTimer::singleShot(10000, this, &QObject::deleteLater);
}

bool NewWindowPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool) {
    if (url.scheme() == "about" && !decided_) return true;  // the empty page it begins with
    if (decided_) return false;
    decided_ = true;
    deleteLater();
    const bool clicked = Clicked(type);
    if (url.scheme() == kScheme) {
        if (!HandledAsExtra(window_, url, clicked)) window_.View()->load(url);
        return false;
    }
    LeaveTheBook(window_, url, clicked);
    return false;
}

}  // namespace qbkview
