// The find bar under the reader's bars: the text to find on the page shown, the previous and
// next match, how many matches there are and which one is current; Esc closes it and takes
// the highlight away.
#pragma once

#include <QToolBar>

class QLabel;
class QLineEdit;
class QToolButton;
class QWebEnginePage;
class QWebEngineFindTextResult;

namespace qbkview {

class FindBar : public QToolBar {
    Q_OBJECT
  public:
    FindBar(QWebEnginePage* page, QWidget* parent);

    // Shows the bar with its text selected and the keyboard in it (unless the bar is disabled,
    // as a book that refuses find on its pages has it).
    void Open();
    // Hides the bar, clears the highlight and gives the keyboard back to the page.
    void Close();
    void Find(bool backward);
    void SetLanguage(int language);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ShowResult(const QWebEngineFindTextResult& result);

    QWebEnginePage* page_;
    int language_ = 0;
    QLineEdit* edFind_;
    QToolButton *btnPrevious_, *btnNext_, *btnClose_;
    QLabel* lblMatches_;
};

}  // namespace qbkview
