// The reader's pages: the one page its view shows, which decides where every navigation
// may go (into the book, to the desktop after the person's click, or nowhere), and the
// hidden pages that stand in for new windows, whose first navigation is decided the same
// way and then opens in the one view.
#pragma once

#include <QWebEnginePage>

namespace qbkview {

class ReaderWindow;

class ReaderPage : public QWebEnginePage {
    Q_OBJECT
  public:
    ReaderPage(QWebEngineProfile* profile, ReaderWindow& window);

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl& origin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& origin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& origin, const QString& msg, const QString& defaultValue,
                          QString* result) override;

  private:
    ReaderWindow& window_;
};

// What a target="_blank" link or window.open() gets instead of a window: never shown, it
// takes the first navigation and is gone. A book page opens in the reader's view, as a
// new entry of its history; an extra file or a web or mail link goes to the desktop only
// after the person's click, as from the page itself; anything else goes nowhere.
class NewWindowPage : public QWebEnginePage {
    Q_OBJECT
  public:
    // How many may wait for their navigation at once; more windows are refused.
    static constexpr int kMaxWaiting = 4;
    NewWindowPage(QWebEngineProfile* profile, ReaderWindow& window);

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

  private:
    ReaderWindow& window_;
    bool decided_ = false;
};

}  // namespace qbkview
