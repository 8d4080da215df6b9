// The main window (see TfrmHaupt.h).
#include "app/TfrmHaupt.h"
#include "model/Texts.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <functional>

#include "app/PreviewHint.h"
#include "app/PreviewRules.h"
#include "app/QtTranslation.h"
#include "app/TfrmErstellen.h"
#include "app/ToolBarButtons.h"
#include "cli/ConsoleCommands.h"
#include "editors/TfrmInfo.h"
#include "editors/TfrmNeuesProjekt.h"
#include "editors/TfrmProjektOptionen.h"
#include "editors/TfrmWizard.h"
#include "html/HtmlView.h"
#include "model/Preferences.h"
#include "model/ProjectFile.h"
#include "platform/DesktopEntry.h"
#include "platform/FileSystem.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/Shell.h"
#include "platform/Strings.h"
#include "services/FileDialogs.h"
#include "services/ShowHelp.h"

namespace quobel {

namespace {

// Topic numbers passed to ShowHelp for the main window and the New dialog.
constexpr int kHelpTopicMainWindow = 4;
constexpr int kHelpTopicNewProject = 20;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Menu captions show "&" as it is, not as an accelerator mark.
QString Literal(const std::string& s) {
    // Example: "R&D" becomes "R&&D", which the menu shows as "R&D".
    return Q(s).replace("&", "&&");
}

std::string ProgramName(const std::string& programFile) {
    // Lowercased file name of the program, handed to the reporter.
    return LowerAscii(ExtractFileName(programFile));
}

}  // namespace

TfrmHaupt::TfrmHaupt(AppServices& services, QWidget* parent)
    : QMainWindow(parent),
      svc_(services),
      texts_(ReadUiLanguage(services.store)),
      reporter_(services.messages, texts_, ProgramName(services.programFile)),
      buildContext_{services.fs,     services.messages, texts_,
                    services.random, reporter_,         services.programFolder} {
    setObjectName("frmHaupt");
    // A fatal report sets terminating_; a running build reads it through Terminating, and
    // sbErstellenClick checks it once the build returns.
    reporter_.onTerminate = [this] { terminating_ = true; };

    // 750 x 540 on screens wider than 799 pixels, else 630 x 460; centred.
    const QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->geometry()
                                                       : QRect(0, 0, 1024, 768);
    // Example: a screen 800 pixels wide gets 750 x 540; one 799 wide gets 630 x 460.
    resize(screen.width() > 799 ? QSize(750, 540) : QSize(630, 460));
    move(screen.center() - rect().center());

    CreateMenus();
    CreateToolBar();
    // The view comes after menus and toolbar; InitSprache below needs every action and button to
    // exist.
    HTML = new HtmlView(svc_.fs, this);
    HTML->setObjectName("HTML");
    setCentralWidget(HTML);
    popRightClick = new QMenu(this);
    popRightClick->setObjectName("popRightClick");
    // Back and Forward of the right-click menu stay disabled until the view reports a history.
    menZurueck = popRightClick->addAction(QString(), this, [this] { menZurueckClick(); });
    menVorwaerts = popRightClick->addAction(QString(), this, [this] { menVorwaertsClick(); });
    menZurueck->setEnabled(false);
    menVorwaerts->setEnabled(false);
    HTML->SetContextMenu(popRightClick);
    StatusPanel = new QLabel(this);
    StatusPanel->setObjectName("StatusPanel");
    StatusPanel->setFixedWidth(400);
    statusBar()->addWidget(StatusPanel);
    // The hint holds the view; the destructor resets it first.
    hint_ = std::make_unique<PreviewHint>(*HTML);
    ConnectPreview();

    // Captions go after ConnectPreview, since InitSprache ends by loading the welcome page into
    // the view.
    InitSprache();
    recent_ = LoadRecentProjects(svc_.store);
    RebuildRecentMenu();
    // A fresh project with Save and Create off; Options, start page and Save as stay off until a
    // project is made or loaded.
    ResetProject();
    SetProjectCommandsEnabled(false);
    menSpeichernUnter->setEnabled(false);
}

TfrmHaupt::~TfrmHaupt() {
    // The hint is destroyed first and then the build window, before the other members and the Qt
    // children of the window.
    hint_.reset();
    buildWindow_.reset();
}

void TfrmHaupt::CreateMenus() {
    menProjekt = menuBar()->addMenu(QString());
    menProjekt->setObjectName("menProjekt");
    menNeu = menProjekt->addMenu(QString());
    menNeu->setObjectName("menNeu");
    menMitWizard = menNeu->addAction(QString(), this, [this] { menMitWizardClick(); });
    menAlsLeereVorlage = menNeu->addAction(QString(), this, [this] { menAlsLeereVorlageClick(); });
    menOeffnen = menProjekt->addAction(QString(), this, [this] { sbOeffnenClick(); });
    menOeffnen->setShortcut(QKeySequence("Ctrl+O"));
    menSpeichern = menProjekt->addAction(QString(), this, [this] { sbSpeichernClick(); });
    menSpeichern->setShortcut(QKeySequence("Ctrl+S"));
    menSpeichernUnter =
        menProjekt->addAction(QString(), this, [this] { menSpeichernUnterClick(); });
    menErstellen = menProjekt->addAction(QString(), this, [this] { sbErstellenClick(); });
    menTrennlinie1 = menProjekt->addSeparator();
    // Five fixed entries for recent projects, hidden until RebuildRecentMenu shows them; each
    // lambda keeps its own index i.
    for (int i = 0; i < 5; ++i) {
        menProjektLaden[i] =
            menProjekt->addAction(QString(), this, [this, i] { menProjektLadenClick(i); });
        menProjektLaden[i]->setObjectName(QString("menProjektLaden%1").arg(i + 1));
        menProjektLaden[i]->setVisible(false);
    }
    menTrennlinie2 = menProjekt->addSeparator();
    menBeenden = menProjekt->addAction(QString(), this, [this] { close(); });
    menBeenden->setShortcut(QKeySequence("Ctrl+Q"));
    menSprache2 = menuBar()->addMenu(QString());
    menSprache2->setObjectName("menSprache2");
    languageGroup_ = new QActionGroup(this);
    // Exclusive: only one language entry is ever checked.
    languageGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    menHilfe = menuBar()->addMenu(QString());
    menHilfe->setObjectName("menHilfe");
    menHilfe2 = menHilfe->addAction(QString(), this, [this] { menHilfe2Click(); });
    menHilfe2->setShortcut(QKeySequence(Qt::Key_F1));
    menHilfe->addSeparator();
    menQuobelHomepage = menHilfe->addAction(QString(), this, [this] { menQuobelHomepageClick(); });
    menUeberQuobel = menHilfe->addAction(QString(), this, [this] { sbUeberClick(); });
}

void TfrmHaupt::CreateToolBar() {
    ToolBar = addToolBar(QString());
    ToolBar->setObjectName("ToolBar");
    ToolBar->setMovable(false);
    // At least 42 pixels; taller where the font needs it (FitToolBar).
    ToolBar->setMinimumHeight(42);
    ToolBar->setIconSize(QSize(16, 16));
    auto button = [this](const char* name, QStyle::StandardPixmap icon,
                         std::function<void()> handler) {
        return AddToolButton(ToolBar, name, icon, std::move(handler));
    };
    sbNeu = button("sbNeu", QStyle::SP_FileIcon, [this] { sbNeuClick(); });
    sbOeffnen = button("sbOeffnen", QStyle::SP_DialogOpenButton, [this] { sbOeffnenClick(); });
    sbSpeichern =
        button("sbSpeichern", QStyle::SP_DialogSaveButton, [this] { sbSpeichernClick(); });
    ToolBar->addSeparator();
    sbOptionen =
        button("sbOptionen", QStyle::SP_FileDialogDetailedView, [this] { sbOptionenClick(); });
    sbStartseite = button("sbStartseite", QStyle::SP_DirHomeIcon, [this] { sbStartseiteClick(); });
    sbErstellen = button("sbErstellen", QStyle::SP_MediaPlay, [this] { sbErstellenClick(); });
    ToolBar->addSeparator();
    sbUeber = button("sbUeber", QStyle::SP_MessageBoxInformation, [this] { sbUeberClick(); });
    // New has no menu entry of its own (its entry opens the two choices); Ctrl+N runs it.
    auto* newShortcut = new QAction(this);
    newShortcut->setObjectName("actNeu");
    newShortcut->setShortcut(QKeySequence("Ctrl+N"));
    connect(newShortcut, &QAction::triggered, this, [this] { sbNeuClick(); });
    // Added to the window itself, so Ctrl+N works without a visible menu entry or button.
    addAction(newShortcut);
}

void TfrmHaupt::ConnectPreview() {
    HTML->onHotSpotCovered = [this](const std::string& target) {
        // The status bar shows the link under the mouse.
        StatusPanel->setText(Q(LinkStatusText(target, svc_.fs)));
    };
    HTML->onHotSpotClick = [this](const std::string& target) {
        // The document shown is the base for relative links; the return value tells the view
        // whether it still follows the link itself.
        LinkAnswer answer = AnswerLink(target, HTML->CurrentFile(), svc_.fs);
        if (!answer.openInShell.empty()) OpenInDesktop(answer.openInShell);
        return answer.handled;
    };
    HTML->onFormSubmit = [this](const FormSubmission& form) {
        // Only GET forms with an http(s) action open in the browser; other forms are left alone.
        if (auto url = FormAddress(form.method, form.encoding, form.action, form.results))
            OpenInDesktop(*url);
    };
    // The directive's arguments are ignored; the time is taken anew at each include.
    HTML->onInclude = [](const std::string& command, const std::vector<std::string>&) {
        return IncludeText(command, QDateTime::currentDateTime());
    };
    HTML->onImageRequest = [this](const std::string& source, const std::string& document) {
        return PreviewImage(source, document, svc_.fs);
    };
    HTML->onHistoryChange = [this] {
        // A link target of the page that was left must not stay in the status bar.
        StatusPanel->clear();
        // Back and Forward follow the view's history after every change.
        menVorwaerts->setEnabled(HTML->CanGoForward());
        menZurueck->setEnabled(HTML->CanGoBack());
        // Focus goes to the view only when the window can take it, not while it is disabled during
        // a build.
        if (isEnabled() && isVisible()) HTML->setFocus();
    };
    HTML->onMouseMove = [this] { hint_->MouseMoved(); };
    HTML->onKeyDown = [this](int key, Qt::KeyboardModifiers modifiers) {
        // Alt+Left and Alt+Right run the same handlers as the menu; true tells the view the key
        // was used.
        switch (HistoryStep(key, modifiers, HTML->CanGoBack(), HTML->CanGoForward())) {
            case -1:
                menZurueckClick();
                return true;
            case 1:
                menVorwaertsClick();
                return true;
            default:
                return false;
        }
    };
}

// ---- captions and languages ----

void TfrmHaupt::InitSprache() {
    // Sets every caption from the current language; it runs again on each language switch, so all
    // it does must be repeatable.
    const Texts& t = texts_;
    menProjekt->setTitle(Q(t.Text(TextId::Project)));
    menSprache2->setTitle(Q(t.Text(TextId::Language)));
    menHilfe->setTitle(Q(t.Text(TextId::Help)));
    menNeu->setTitle(Q(t.Text(TextId::New)));
    menMitWizard->setText(Q(t.Text(TextId::WithWizard)));
    menAlsLeereVorlage->setText(Q(t.Text(TextId::AsBlankTemplate)));
    menOeffnen->setText(Q(t.Text(TextId::Open)));
    menSpeichern->setText(Q(t.Text(TextId::Save)));
    menSpeichernUnter->setText(Q(t.Text(TextId::SaveAs)));
    menErstellen->setText(Q(t.Text(TextId::CreateOutputFile)));
    menBeenden->setText(Q(t.Text(TextId::Exit)));
    menHilfe2->setText(Q(t.Text(TextId::Help)));
    menQuobelHomepage->setText(Q(t.Text(TextId::HomePage)));
    menUeberQuobel->setText(Q(t.Text(TextId::About) + " Quobel"));
    sbNeu->setText(Q(t.Text(TextId::New)));
    sbOeffnen->setText(Q(t.Text(TextId::Open)));
    sbSpeichern->setText(Q(t.Text(TextId::Save)));
    sbOptionen->setText(Q(t.Text(TextId::Options)));
    sbStartseite->setText(Q(t.Text(TextId::StartPage)));
    sbErstellen->setText(Q(t.Text(TextId::Create)));
    sbUeber->setText(Q(t.Text(TextId::About)));
    menZurueck->setText(Q(t.Text(TextId::Back)));
    menVorwaerts->setText(Q(t.Text(TextId::Forward)));
    UpdateCaption();
    BuildLanguageMenu();
    // Mnemonics are chosen after the captions are set, and the tool buttons are sized to the new
    // texts.
    AddMenuMnemonics();
    FitToolButtons(ToolBar);
    // Qt's own texts (buttons of message boxes, file dialogs) switch with the interface.
    qtTexts_.Use(texts_.Language());
    // ShowWelcomePage replaces the page only before the window shows or while the welcome page is
    // on view.
    ShowWelcomePage();
}

void TfrmHaupt::AddMenuMnemonics() {
    // The recent projects are named by their paths: they get no key.
    AddMnemonics(menuBar()->actions());
    // The Project menu's entries without the five recent projects.
    QList<QAction*> project;
    for (QAction* a : menProjekt->actions())
        if (std::find(menProjektLaden.begin(), menProjektLaden.end(), a) == menProjektLaden.end())
            project << a;
    AddMnemonics(project);
    AddMnemonics(menNeu->actions());
    AddMnemonics(menHilfe->actions());
}

void TfrmHaupt::OpenInDesktop(const std::string& target) {
    // If the shell cannot open the target, a warning names it as the host shows paths.
    if (svc_.shell.OpenDocument(target)) return;
    svc_.messages.Show(
        "Quobel", FormatText(texts_.Text(TextId::CannotOpenLink), {svc_.fs.DisplayPath(target)}),
        MessageIcon::Warning, MessageButtons::Ok);
}

void TfrmHaupt::BuildLanguageMenu() {
    // The entries are reused rather than removed: a switch runs inside an entry's own click.
    const std::vector<std::string> names = SplitLines(texts_.Text(TextId::UiLanguages));
    QList<QAction*> entries = menSprache2->actions();
    for (int i = int(names.size()); i < entries.size(); ++i) {
        menSprache2->removeAction(entries[i]);
        // deleteLater defers the deletion until control returns to the event loop.
        entries[i]->deleteLater();
    }
    for (int i = 0; i < int(names.size()); ++i) {
        // Entries are reused by index; a new one is connected once to its index i.
        QAction* entry = i < entries.size() ? entries[i] : nullptr;
        if (!entry) {
            entry = menSprache2->addAction(QString(), this, [this, i] { menSprache2Click(i); });
            entry->setCheckable(true);
            languageGroup_->addAction(entry);  // exclusive: a click never unchecks an entry
        }
        entry->setText(Literal(names[i]));
        // The entry whose index equals the current language number is checked.
        entry->setChecked(i == texts_.Language());
    }
}

void TfrmHaupt::menSprache2Click(int index) {
    // Picking the current language does nothing; a new one is written to the store after the
    // interface has switched.
    if (index == texts_.Language()) return;
    texts_.SetLanguage(index);
    InitSprache();
    WriteUiLanguage(svc_.store, index);
}

void TfrmHaupt::ShowWelcomePage() {
    // Once the window shows, a page of the user's is kept; only the welcome page itself is
    // replaced.
    if (isVisible() && ExtractFileName(HTML->CurrentFile()) != kWelcomePseudoName) return;
    // German gets the German page, every other language the English one.
    QFile page(texts_.Language() == kGerman ? ":/welcome/intro_de.html"
                                            : ":/welcome/intro_en.html");
    if (!page.open(QIODevice::ReadOnly)) return;
    // Loaded as text under a pseudo name in the program folder: relative links resolve there, and
    // the name lets the check above recognise the page.
    HTML->LoadText(page.readAll().toStdString(), svc_.programFolder + kWelcomePseudoName);
}

void TfrmHaupt::UpdateCaption() {
    // The caption is "Quobel - " followed by the project's file name, or by the text for untitled.
    const std::string name = settings_.ProjectFileName.empty()
                                 ? texts_.Text(TextId::Untitled)
                                 : ExtractFileName(settings_.ProjectFileName);
    setWindowTitle(Q("Quobel - " + name));
}

// ---- enabled states ----

void TfrmHaupt::SetSaveEnabled(bool on) {
    sbSpeichern->setEnabled(on);
    menSpeichern->setEnabled(on);
}

void TfrmHaupt::SetCreateEnabled(bool on) {
    sbErstellen->setEnabled(on);
    menErstellen->setEnabled(on);
}

// Only the toolbar buttons: Options and start page have no menu entries.
void TfrmHaupt::SetProjectCommandsEnabled(bool on) {
    sbOptionen->setEnabled(on);
    sbStartseite->setEnabled(on);
}

void TfrmHaupt::ResetProject() {
    // New defaults from the program folder and the language; Save and Create go off.
    ResetToNewProject(settings_, svc_.programFolder, texts_.Language());
    SetSaveEnabled(false);
    SetCreateEnabled(false);
    UpdateCaption();
}

// ---- project commands ----

void TfrmHaupt::sbNeuClick() {
    // The New dialog's three choices call back into this window; two of them run the same handlers
    // as the menu entries.
    NewProjectActions actions;
    actions.withWizard = [this] { menMitWizardClick(); };
    actions.blankTemplate = [this] { menAlsLeereVorlageClick(); };
    actions.help = [this] {
        ShowHelp(kHelpTopicNewProject, "neu", svc_.programFolder, texts_, svc_.fs, svc_.messages,
                 svc_.shell);
    };
    TfrmNeuesProjekt dialog(texts_, std::move(actions), this);
    dialog.exec();
}

void TfrmHaupt::menAlsLeereVorlageClick() {
    // Unsaved work is asked about first; a cancel keeps the current project.
    if (!ConfirmReplaceProject()) return;
    ResetProject();
    SetSaveEnabled(true);
    SetProjectCommandsEnabled(true);
    menSpeichernUnter->setEnabled(true);
    // The preview is cleared for the blank project.
    HTML->Clear();
}

std::string TfrmHaupt::ProjectFilter() const {
    // "description (pattern)|pattern" is the form the dialogs service takes.
    return "Quobel-" + texts_.Text(TextId::Projects) + " (*.qbp)|*.qbp";
}

bool TfrmHaupt::ConfirmReplaceProject() {
    // Yes continues only if the save succeeds, so a cancelled Save as or a failed write keeps the
    // project; No discards; Cancel and anything else stop.
    if (settings_.Saved) return true;
    switch (svc_.messages.Show("Quobel", texts_.Text(TextId::SaveQuestion), MessageIcon::Question,
                               MessageButtons::YesNoCancel)) {
        case MessageAnswer::Yes:
            return sbSpeichernClick() == SaveOutcome::Saved;
        case MessageAnswer::No:
            return true;
        default:
            return false;
    }
}

void TfrmHaupt::LoadProjectFile(const std::string& fileName) {
    // The project is reset before loading, so a failed load leaves a fresh project with its
    // buttons off.
    ResetProject();
    if (LoadProject(settings_, fileName, svc_.fs, svc_.messages, texts_) == LoadResult::Loaded)
        UpdateAfterLoad();
}

void TfrmHaupt::sbOeffnenClick() {
    std::optional<std::string> name =
        svc_.dialogs.OpenFile(this, ProjectFilter(), settings_.ProjectFileName);
    // The file is chosen first; cancelling the dialog asks nothing about saving.
    if (!name || !ConfirmReplaceProject()) return;
    LoadProjectFile(Trim(*name));
}

void TfrmHaupt::UpdateAfterLoad() {
    SetProjectCommandsEnabled(true);
    menSpeichernUnter->setEnabled(true);
    ShowStartPage();
    // Create is enabled only for a complete project.
    SetCreateEnabled(IsProjectComplete(settings_));
    AddRecentProject(recent_, settings_.ProjectFileName);
    RebuildRecentMenu();
    UpdateCaption();
}

void TfrmHaupt::ShowStartPage() {
    ShowPage(Trim(settings_.StartFile));
}

void TfrmHaupt::ShowPage(const std::string& page) {
    HTML->Clear();
    // A missing or empty start page leaves a blank preview.
    if (!page.empty() && svc_.fs.FileExists(FullPath(page))) HTML->LoadFile(FullPath(page));
}

SaveOutcome TfrmHaupt::sbSpeichernClick() {
    // A project without a file name goes to Save as, whose outcome, Cancelled included, is
    // returned.
    if (settings_.ProjectFileName.empty()) return menSpeichernUnterClick();
    if (!SaveProject(settings_, settings_.ProjectFileName, svc_.fs, svc_.messages, texts_))
        return SaveOutcome::Failed;
    AfterSave();
    return SaveOutcome::Saved;
}

SaveOutcome TfrmHaupt::menSpeichernUnterClick() {
    std::optional<std::string> name =
        svc_.dialogs.SaveFile(this, ProjectFilter(), settings_.ProjectFileName);
    if (!name) return SaveOutcome::Cancelled;
    if (!SaveProject(settings_, WithProjectExtension(*name), svc_.fs, svc_.messages, texts_))
        return SaveOutcome::Failed;
    AfterSave();
    return SaveOutcome::Saved;
}

void TfrmHaupt::AfterSave() {
    AddRecentProject(recent_, settings_.ProjectFileName);
    RebuildRecentMenu();
    UpdateCaption();
    // Save stays off until the next change.
    SetSaveEnabled(false);
}

void TfrmHaupt::sbStartseiteClick() {
    const std::string filter =
        "HTML-" + texts_.Text(TextId::Files) + " (*.htm; *.html)|*.htm;*.html";
    std::optional<std::string> name =
        svc_.dialogs.OpenFile(this, filter, Trim(settings_.StartFile));
    if (!name) return;
    const std::string ext = UpperAscii(ExtractFileExt(Trim(*name)));
    // A choice that is not an HTML file is ignored without a message.
    if (ext != ".HTM" && ext != ".HTML") return;
    settings_.StartFile = Trim(*name);
    HTML->Clear();
    HTML->LoadFile(FullPath(Trim(*name)));
    settings_.Saved = false;
    SetSaveEnabled(true);
    // This only enables Create; an incomplete project keeps its state.
    if (IsProjectComplete(settings_)) SetCreateEnabled(true);
}

// ---- editors ----

void TfrmHaupt::sbOptionenClick() {
    TfrmProjektOptionen dialog(settings_, svc_, texts_, this);
    // A cancelled dialog changes nothing; an accepted one marks the project unsaved and enables
    // Create with no completeness check.
    if (dialog.exec() != QDialog::Accepted) return;
    ShowStartPage();
    SetCreateEnabled(true);
    SetSaveEnabled(true);
    settings_.Saved = false;
}

void TfrmHaupt::menMitWizardClick() {
    if (!ConfirmReplaceProject()) return;
    // The project is reset before the wizard fills it.
    ResetProject();
    ShowWizard();
}

void TfrmHaupt::ShowWizard() {
    WizardHost host;
    // The wizard works on the main window through these callbacks: preview, build and the enabled
    // states after creating.
    host.previewStartFile = [this](const std::string& start) { ShowPage(start); };
    host.reloadPreview = [this] { ShowStartPage(); };
    host.build = [this] { sbErstellenClick(); };
    host.afterCreate = [this] {
        SetSaveEnabled(true);
        SetProjectCommandsEnabled(true);
        menSpeichernUnter->setEnabled(true);
        SetCreateEnabled(true);
        settings_.Saved = false;
    };
    TfrmWizard wizard(settings_, svc_, texts_, std::move(host), this);
    wizard.exec();
}

BuildResult TfrmHaupt::sbErstellenClick() {
    const std::string start = Trim(settings_.StartFile);
    // A build needs a start file that exists; otherwise a warning and Failed.
    if (start.empty() || !svc_.fs.FileExists(FullPath(start))) {
        svc_.messages.Show("Quobel", texts_.Text(TextId::StartFileMissing), MessageIcon::Warning,
                           MessageButtons::Ok);
        return BuildResult::Failed;
    }
    // A window of its own, not a child: disabling the main window must not disable it.
    buildWindow_ = std::make_unique<TfrmErstellen>(settings_, buildContext_, svc_.shell,
                                                   [this] { return terminating_; });
    TfrmErstellen* window = buildWindow_.get();
    // The main window is disabled for the build; the closed handler enables it again.
    setEnabled(false);
    connect(window, &TfrmErstellen::closed, this, [this, window] {
        setEnabled(true);
        // The window may close while its build still runs (an abandoned build); it is
        // released once the build has returned.
        if (!window->Running() && buildWindow_.get() == window)
            buildWindow_.release()->deleteLater();
    });
    window->ShowAbove(this);
    // Blocks until the build ends; the window's pumps keep events running meanwhile.
    const BuildResult result = window->BuildOutput();
    // A window already hidden is released here; one still visible (a finished interactive build)
    // stays until its closed handler deletes it.
    if (buildWindow_.get() == window && !window->isVisible()) {
        setEnabled(true);
        buildWindow_.release()->deleteLater();
    }
    // A signal during the build ends the program now; a fatal report ends it after the save
    // question.
    if (endSignal_)
        EndNow();
    else if (terminating_)
        EndAfterFatalReport();
    return result;
}

void TfrmHaupt::sbUeberClick() {
    TfrmInfo info(texts_, this);
    info.exec();
}

void TfrmHaupt::menProjektLadenClick(int index) {
    // An index past the list is ignored.
    if (index >= int(recent_.size())) return;
    const std::string name = Trim(recent_[index]);
    if (!svc_.fs.FileExists(name)) {
        svc_.messages.Show("Quobel", texts_.Text(TextId::RecentProjectMissing),
                           MessageIcon::Warning, MessageButtons::Ok);
        // A project that no longer exists is dropped from the list and the menu.
        recent_.erase(recent_.begin() + index);
        RebuildRecentMenu();
        return;
    }
    if (!ConfirmReplaceProject()) return;
    LoadProjectFile(name);
}

void TfrmHaupt::RebuildRecentMenu() {
    // Entries past the list are hidden; shown ones get the shortened display path with '&' kept
    // literal.
    for (size_t i = 0; i < menProjektLaden.size(); ++i) {
        const bool shown = i < recent_.size();
        menProjektLaden[i]->setVisible(shown);
        if (shown)
            menProjektLaden[i]->setText(
                Literal(ShortenRecentCaption(svc_.fs.DisplayPath(recent_[i]))));
    }
    // The separator shows only when there is a recent project.
    menTrennlinie2->setVisible(!recent_.empty());
}

void TfrmHaupt::menHilfe2Click() {
    ShowHelp(kHelpTopicMainWindow, "", svc_.programFolder, texts_, svc_.fs, svc_.messages,
             svc_.shell);
}

void TfrmHaupt::menQuobelHomepageClick() {
    OpenInDesktop(kHomePage);
}

void TfrmHaupt::menZurueckClick() {
    // The wait cursor covers the navigation and is taken back after it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    HTML->GoBack();
    QApplication::restoreOverrideCursor();
}

void TfrmHaupt::menVorwaertsClick() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    HTML->GoForward();
    QApplication::restoreOverrideCursor();
}

// ---- start and end ----

void TfrmHaupt::RegisterAssociation() {
    // The type name is in the current language.
    const std::string typeName = "Quobel-" + texts_.Text(TextId::Project);
    RegisterFileAssociation(svc_.store, svc_.programFile, typeName);
    // An installed program has its desktop files from the package.
    if (!svc_.dataFolder.empty() && !InstalledWithDesktopFiles(svc_.programHostFile))
        RegisterDesktopEntry(svc_.dataFolder, svc_.programHostFile, typeName);
}

StartOutcome TfrmHaupt::EvaluateCommandLine(const std::vector<std::string>& argsIn) {
    std::vector<std::string> args;
    for (const std::string& a : argsIn) args.push_back(Trim(a));
    // No arguments: associations are registered and the window starts empty; the default
    // StartOutcome lets the program go on.
    if (args.empty()) {
        RegisterAssociation();
        return {};
    }
    // With the build switch first, the file is the second argument, or the first when it stands
    // alone: {"switch", "x.qbp"} gives x.qbp, {"x.qbp"} opens it interactively.
    const bool batch = IsBuildSwitch(args[0]);
    const std::string file = FullPath(batch ? (args.size() > 1 ? args[1] : args[0]) : args[0]);
    // A file that does not exist starts the program normally, without a message.
    if (!svc_.fs.FileExists(file)) {
        RegisterAssociation();
        return {};
    }
    ResetProject();
    LoadProjectFile(file);
    if (!batch) {
        RegisterAssociation();
        return {};
    }
    // Batch: the build runs without questions, the window closes and the program ends with 0 for
    // Finished and 1 otherwise, or the signal's code.
    settings_.BatchBuild = true;
    BuildResult result = BuildResult::Failed;
    // Create off (an incomplete project or a failed load) means no build and exit code 1.
    if (sbErstellen->isEnabled()) result = sbErstellenClick();
    if (buildWindow_) buildWindow_->close();
    buildWindow_.reset();
    // After a fatal report the close asks nothing about saving.
    closeWithoutQuestion_ = terminating_;
    close();
    if (endSignal_) return {false, SignalExitCode()};
    return {false, result == BuildResult::Finished ? 0 : 1};
}

void TfrmHaupt::EndBySignal(int signalNumber) {
    // Only the first signal counts.
    if (endSignal_) return;
    endSignal_ = signalNumber;
    // A running build notices at its next poll and discards its output; the program ends
    // once it has returned.
    terminating_ = true;
    // A running build is left to return; sbErstellenClick then calls EndNow.
    if (buildWindow_ && buildWindow_->Running()) return;
    EndNow();
}

void TfrmHaupt::EndNow() {
    closeWithoutQuestion_ = true;
    close();
    // Ends the event loop with the exit code, and the loops of dialogs that may be open;
    // before the loop runs (an unattended build) closing is all there is to do.
    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(SignalExitCode());
}

void TfrmHaupt::EndAfterFatalReport() {
    // The report ends the program; an unsaved project gets its chance first.
    if (!settings_.Saved &&
        svc_.messages.Show("Quobel", texts_.Text(TextId::SaveQuestion), MessageIcon::Question,
                           MessageButtons::YesNo) == MessageAnswer::Yes)
        sbSpeichernClick();
    closeWithoutQuestion_ = true;
    close();
}

void TfrmHaupt::closeEvent(QCloseEvent* event) {
    // Closing while a build runs cancels the build and keeps the window.
    if (buildWindow_ && buildWindow_->Running()) {
        event->ignore();
        buildWindow_->sbAbbruchClick();
        return;
    }
    // Unsaved work is asked about unless the close is unattended.
    if (!closeWithoutQuestion_ && !settings_.Saved) {
        switch (svc_.messages.Show("Quobel", texts_.Text(TextId::SaveQuestion),
                                   MessageIcon::Question, MessageButtons::YesNoCancel)) {
            case MessageAnswer::Yes:
                // A cancelled "Save as" still closes; a failed write keeps the window (and the
                // work) open.
                if (sbSpeichernClick() == SaveOutcome::Failed) {
                    event->ignore();
                    return;
                }
                break;
            case MessageAnswer::No:
                break;
            default:
                event->ignore();
                return;
        }
    }
    // The recent list is stored and the hint closed only when the close is accepted.
    SaveRecentProjects(svc_.store, recent_);
    hint_->Close();
    event->accept();
}

}  // namespace quobel
