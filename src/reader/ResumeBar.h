// The bar above the page that offers, without stopping anything, to go back to where the
// person left the book: its question with the page's title, Continue (the page, scrolled to
// where it was) and No, thanks. It never blocks: the book can be read while it is shown.
#pragma once

#include <QFrame>
#include <QPointF>
#include <QUrl>

class QLabel;
class QMainWindow;
class QPushButton;
class QWebEnginePage;

namespace qbkview {

class ResumeBar : public QFrame {
    Q_OBJECT
  public:
    // Puts itself above the window's page view, hidden.
    ResumeBar(QWebEnginePage* page, QWidget* view, QMainWindow* window);

    void Offer(const QUrl& url, QPointF scroll, const QString& title);
    void SetLanguage(int language);

  private:
    void Continue();
    void ShowQuestion();

    QWebEnginePage* page_;
    int language_ = 0;
    QUrl url_;
    QPointF scroll_;
    QString title_;
    QLabel* label_;
    QPushButton *btnContinue_, *btnDismiss_;
};

}  // namespace qbkview
