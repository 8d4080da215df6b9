// The main window: the project commands on a menu bar and a toolbar, the preview of the
// project's pages, and a status bar showing the link under the mouse. It owns the current
// project for the whole run, keeps the commands' enabled states, and starts builds.
#pragma once
#include <QMainWindow>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/QtTranslation.h"
#include "build/Build.h"
#include "build/ErrorReports.h"
#include "model/ProjectSettings.h"
#include "model/Texts.h"
#include "platform/Signals.h"
#include "services/AppServices.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;

namespace quobel {

class HtmlView;
class PreviewHint;
class TfrmErstellen;

// What the start-up does after the command line: open the window, or end with a code.
struct StartOutcome {
    bool interactive = true;
    int exitCode = 0;
};

enum class SaveOutcome { Saved, Cancelled, Failed };

inline constexpr const char* kWelcomePseudoName = "opwerjpojefpjefpofejpoefjopefj";
inline constexpr const char* kHomePage = "https://www.quobel.org/";

class TfrmHaupt : public QMainWindow {
    Q_OBJECT
  public:
    explicit TfrmHaupt(AppServices& services, QWidget* parent = nullptr);
    ~TfrmHaupt() override;

    // Evaluates the arguments after the program name: none, a project file, or "/c" and a
    // project file (built unattended; the window is never shown).
    StartOutcome EvaluateCommandLine(const std::vector<std::string>& args);

    void InitSprache();
    void UpdateAfterLoad();
    // A termination signal: a running build stops and removes its temporary file, then the
    // program ends without questions (nobody may be there to answer them).
    void EndBySignal(int signalNumber);
    // The exit code after EndBySignal (see platform/Signals.h); 0 before.
    int SignalExitCode() const { return endSignal_ ? quobel::SignalExitCode(endSignal_) : 0; }

    // Commands.
    void sbNeuClick();
    void menAlsLeereVorlageClick();
    void sbOeffnenClick();
    SaveOutcome sbSpeichernClick();
    SaveOutcome menSpeichernUnterClick();
    void sbStartseiteClick();
    void sbOptionenClick();
    void menMitWizardClick();
    // Runs the wizard on the current project (the caller has reset it) and what follows it.
    void ShowWizard();
    BuildResult sbErstellenClick();
    void sbUeberClick();
    void menProjektLadenClick(int index);
    void menSprache2Click(int index);
    void menHilfe2Click();
    void menQuobelHomepageClick();
    void menZurueckClick();
    void menVorwaertsClick();

    ProjectSettings& Project() { return settings_; }
    const Texts& CurrentTexts() const { return texts_; }
    const std::vector<std::string>& RecentProjects() const { return recent_; }
    HtmlView* Preview() const { return HTML; }
    PreviewHint* Hint() const { return hint_.get(); }
    TfrmErstellen* BuildWindow() const { return buildWindow_.get(); }

    // Controls, named as the commands are.
    QMenu* menProjekt = nullptr;
    QMenu* menNeu = nullptr;
    QAction* menMitWizard = nullptr;
    QAction* menAlsLeereVorlage = nullptr;
    QAction* menOeffnen = nullptr;
    QAction* menSpeichern = nullptr;
    QAction* menSpeichernUnter = nullptr;
    QAction* menErstellen = nullptr;
    QAction* menTrennlinie1 = nullptr;
    std::array<QAction*, 5> menProjektLaden{};
    QAction* menTrennlinie2 = nullptr;
    QAction* menBeenden = nullptr;
    QMenu* menSprache2 = nullptr;
    QMenu* menHilfe = nullptr;
    QAction* menHilfe2 = nullptr;
    QAction* menQuobelHomepage = nullptr;
    QAction* menUeberQuobel = nullptr;
    QToolBar* ToolBar = nullptr;
    QToolButton* sbNeu = nullptr;
    QToolButton* sbOeffnen = nullptr;
    QToolButton* sbSpeichern = nullptr;
    QToolButton* sbOptionen = nullptr;
    QToolButton* sbStartseite = nullptr;
    QToolButton* sbErstellen = nullptr;
    QToolButton* sbUeber = nullptr;
    HtmlView* HTML = nullptr;
    QMenu* popRightClick = nullptr;
    QAction* menZurueck = nullptr;
    QAction* menVorwaerts = nullptr;
    QLabel* StatusPanel = nullptr;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void CreateMenus();
    void CreateToolBar();
    void AddMenuMnemonics();
    // Opens a document or address with the desktop's program; says so when that fails.
    void OpenInDesktop(const std::string& target);
    void ConnectPreview();
    void BuildLanguageMenu();
    void RebuildRecentMenu();
    void ShowWelcomePage();
    void ShowStartPage();
    // Shows page (a path) in the preview; an empty preview when there is no such file.
    void ShowPage(const std::string& page);
    void ResetProject();
    void UpdateCaption();
    void SetSaveEnabled(bool on);
    void SetCreateEnabled(bool on);
    void SetProjectCommandsEnabled(bool on);
    void AfterSave();
    // Asks whether to save an unsaved project before it is replaced; false keeps it.
    bool ConfirmReplaceProject();
    void LoadProjectFile(const std::string& fileName);
    void RegisterAssociation();
    void EndAfterFatalReport();
    std::string ProjectFilter() const;

    AppServices& svc_;
    Texts texts_;
    ProjectSettings settings_;
    std::vector<std::string> recent_;
    ErrorReporter reporter_;
    BuildContext buildContext_;
    std::unique_ptr<TfrmErstellen> buildWindow_;
    std::unique_ptr<PreviewHint> hint_;
    QActionGroup* languageGroup_ = nullptr;
    QtTranslation qtTexts_;
    bool terminating_ = false;
    int endSignal_ = 0;
    bool closeWithoutQuestion_ = false;
    void EndNow();
};

}  // namespace quobel
