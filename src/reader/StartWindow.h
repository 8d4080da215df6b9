// The reader started without a book (and not as a stand-alone output): a window that offers
// the Open dialog at once, File > Open Recent and Close, in the desktop's language when it is
// one of the books' twelve. It closes when a book opens.
#pragma once

#include <QMainWindow>

namespace qbkview {

class OpenCommands;

class StartWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit StartWindow(QWidget* parent = nullptr);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    OpenCommands* commands_;
    bool offered_ = false;
};

}  // namespace qbkview
