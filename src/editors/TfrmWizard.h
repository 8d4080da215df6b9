// The project wizard: the options of a new project in ten pages (welcome, start file, output
// file, window, bars, restrictions, full-text search, password, language, create), with the
// same controls and rules as the options dialog. Only Create on the last page stores anything;
// it builds the output at once through the main window.
#pragma once
#include <QDialog>
#include <array>
#include <functional>
#include <string>

#include "services/AppServices.h"

class QFrame;
class QLabel;
class QPushButton;

namespace quobel {

class ProjectControls;
class Texts;
struct ProjectSettings;

// What the wizard asks of the main window.
struct WizardHost {
    // Clear the preview and show this start page.
    std::function<void(const std::string& startFile)> previewStartFile;
    // Clear the preview and show the project's own start page, if any.
    std::function<void()> reloadPreview;
    // Build the project in the build window; returns when the build has.
    std::function<void()> build;
    // After Create: the project's commands on, the project unsaved.
    std::function<void()> afterCreate;
};

class TfrmWizard : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kPages = 10;

    TfrmWizard(ProjectSettings& settings, AppServices& services, const Texts& texts,
               WizardHost host, QWidget* parent = nullptr);
    ~TfrmWizard() override;

    void InitSprache();
    void ShowPage();
    void btnVorwaertsClick();
    void btnZurueckClick();
    void btnAbbruchClick();
    void btnHilfeClick();

    int CurrentPage() const { return currentPage_; }
    ProjectControls& Controls() { return *controls_; }

    // pnlWillkommen .. pnlErstellen, in page order.
    std::array<QWidget*, kPages> panels{};
    QFrame* pnlLinie;
    QPushButton* btnAbbruch;
    QPushButton* btnZurueck;
    QPushButton* btnVorwaerts;
    QPushButton* btnHilfe;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

  private:
    void BuildPages();
    void Create();
    QLabel* Memo(QWidget* panel, const char* name);

    ProjectSettings& settings_;
    AppServices& svc_;
    const Texts& texts_;
    WizardHost host_;
    ProjectControls* controls_;
    int currentPage_ = 1;
    bool closing_ = false;
};

}  // namespace quobel
