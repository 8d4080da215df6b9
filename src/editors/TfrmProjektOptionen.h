// The project options dialog: every option of the current project on four tabs (start and
// output file with the reader's language; window, bars and brand mark; restrictions,
// password and full-text search; extra file types). The project changes only when OK finds
// the input complete; the caller then updates the main window.
#pragma once
#include <QDialog>
#include <map>
#include <string>
#include <vector>

#include "editors/EditorRules.h"
#include "services/AppServices.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace quobel {

class HtmlView;
class ProjectControls;
class Texts;
struct ProjectSettings;

class TfrmProjektOptionen : public QDialog {
    Q_OBJECT
  public:
    TfrmProjektOptionen(ProjectSettings& settings, AppServices& services, const Texts& texts,
                        QWidget* parent = nullptr);
    ~TfrmProjektOptionen() override;

    void InitSprache();
    void ShowBrandMarkPreview(const std::string& path);
    // Returns the row of the extension, adding a row when it is new.
    int AddFileType(const std::string& extension);
    void sbDateitypenHinzufuegenClick();
    void sbDateitypenEntfernenClick();
    void lvDateitypenChange();
    void sbOKClick();
    void sbAbbruchClick();
    void ShowHelpForTab();

    ProjectControls& Controls() { return *controls_; }
    const std::vector<std::string>& ExtensionList() const { return extensionList_; }

    QTabWidget* pcProjektOptionen;
    QWidget* tsStartAusgabedatei;
    QWidget* tsFenster;
    QWidget* tsEinschraenkungen;
    QWidget* tsDateitypen;
    QGroupBox* gbStartdatei;
    QGroupBox* gbKompilieren;
    QGroupBox* gbSprache;
    QGroupBox* gbFenster;
    QGroupBox* gbLeisten;
    QGroupBox* bgBrandmarke;
    QFrame* pnlBrandmarkeVorschau;
    HtmlView* HTMLBrandmarkeVorschau;
    QGroupBox* gbEinschraenkungen;
    QGroupBox* gbPasswort;
    QGroupBox* gbVolltextsuche;
    QLabel* lblDateitypenText1;
    QLabel* lblDateitypenText2;
    QLabel* lblDateitypenText3;
    QListWidget* lvDateitypen;
    QPushButton* sbDateitypenHinzufuegen;
    QPushButton* sbDateitypenEntfernen;
    QCheckBox* cbDateitypenOhneAbfrageStarten;
    QPushButton* sbAbbruch;
    QPushButton* sbOK;
    std::string memHtml;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildStartTab();
    void BuildWindowTab();
    void BuildRestrictionsTab();
    void BuildFileTypesTab();
    void LoadFileTypes();
    int AppendFileTypeRow(const std::string& extension, bool checked);

    ProjectSettings& settings_;
    AppServices& svc_;
    const Texts& texts_;
    ProjectControls* controls_;
    std::vector<std::string> extensionList_;
};

}  // namespace quobel
