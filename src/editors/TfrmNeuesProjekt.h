// The new-project dialog: the author starts a new project with the wizard or as a blank
// template. What each choice does belongs to the main window, which hands it in.
#pragma once
#include <QDialog>
#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace quobel {

class Texts;

struct NewProjectActions {
    std::function<void()> withWizard;     // runs while this dialog is hidden
    std::function<void()> blankTemplate;  // runs after this dialog has closed
    std::function<void()> help;           // F1
};

class TfrmNeuesProjekt : public QDialog {
    Q_OBJECT
  public:
    TfrmNeuesProjekt(const Texts& texts, NewProjectActions actions, QWidget* parent = nullptr);

    void InitSprache();
    void sbOKClick();
    void sbAbbruchClick();

    QGroupBox* gbNeuesProjekt = nullptr;
    QLabel* lblNeuesProjekt = nullptr;
    QRadioButton* rbNeuesProjektWizard = nullptr;
    QRadioButton* rbNeuesProjektLeereVorlage = nullptr;
    QPushButton* sbAbbruch = nullptr;
    QPushButton* sbOK = nullptr;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    const Texts& texts_;
    NewProjectActions actions_;
};

}  // namespace quobel
