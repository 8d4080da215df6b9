// The about box: the product line for the platform the program runs on, the product's
// picture and home page, and OK.
#pragma once
#include <QDialog>
#include <string>

class QLabel;
class QPushButton;
class QTabWidget;

namespace quobel {

class Texts;

// The name people know the running system by ("Linux", "FreeBSD", "macOS", "Windows").
std::string HostPlatformName();

class TfrmInfo : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmInfo(const Texts& texts, QWidget* parent = nullptr);

    void InitSprache();
    void sbOKClick();

    QTabWidget* pcInfo = nullptr;
    QLabel* lblBetriebssystem = nullptr;
    QPushButton* sbOK = nullptr;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    const Texts& texts_;
    QWidget* tsInfo = nullptr;
};

}  // namespace quobel
