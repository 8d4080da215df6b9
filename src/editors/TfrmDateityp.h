// The small dialog in which the author types a new file extension for the file-type list:
// letters become upper case, at most five characters, and the characters a file name cannot
// hold (or that would break the stored list) never reach the edit.
#pragma once
#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quobel {

class Texts;

// The width a fixed-size dialog needs so that a window manager shows its whole title.
int TitleBarWidth(const QString& title);

class TfrmDateityp : public QDialog {
    Q_OBJECT
  public:
    TfrmDateityp(const Texts& texts, QWidget* parent = nullptr);

    void InitSprache();
    void edDateitypChange();
    void sbOKClick();
    void sbAbbruchClick();

    QLabel* lblDateiendung;
    QLineEdit* edDateityp;
    QPushButton* sbAbbruch;
    QPushButton* sbOK;
    QDialogButtonBox* bbButtons;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    const Texts& texts_;
};

}  // namespace quobel
