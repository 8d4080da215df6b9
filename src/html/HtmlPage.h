// The engine page behind HtmlView: decides every navigation (link clicks go to the owner,
// forms never leave the page by themselves) and receives the injected script's reports.
#pragma once
#include <QWebEnginePage>

namespace quobel {

class HtmlView;

class HtmlPage : public QWebEnginePage {
    Q_OBJECT
  public:
    HtmlPage(QWebEngineProfile* profile, HtmlView& view);

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int line, const QString& source) override;
    // target="_blank" and window.open stay in the preview.
    QWebEnginePage* createWindow(WebWindowType) override { return this; }

  private:
    HtmlView& view_;
};

}  // namespace quobel
