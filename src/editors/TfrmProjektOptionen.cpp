// The project options dialog (see TfrmProjektOptionen.h).
#include "editors/TfrmProjektOptionen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "editors/FileTypeIcon.h"
#include "editors/FileTypeList.h"
#include "editors/FixedDialog.h"
#include "editors/ProjectControls.h"
#include "editors/TfrmDateityp.h"
#include "html/HtmlView.h"
#include "html/ViewUrls.h"
#include "model/PresentationOptions.h"
#include "model/ProjectSettings.h"
#include "model/Texts.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Strings.h"
#include "services/ShowHelp.h"

namespace quobel {

namespace {

// Converts with QString::fromStdString, which reads the std::string as UTF-8.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The object name lets the group box be found later with findChild.
QGroupBox* Group(QWidget* parent, const char* name) {
    auto* g = new QGroupBox(parent);
    g->setObjectName(name);
    return g;
}

// Row of widgets with a stretch at the end.
QHBoxLayout* Row(std::initializer_list<QWidget*> widgets, int indent = 0) {
    auto* row = new QHBoxLayout;
    // A nonzero indent adds that many pixels of fixed space before the first widget. The window
    // tab uses 8 to set its check boxes in under the option above them.
    if (indent) row->addSpacing(indent);
    for (QWidget* w : widgets) row->addWidget(w);
    row->addStretch();
    return row;
}

}  // namespace

// Only sbOKClick writes to settings_. Cancel, Escape and the close box leave the project exactly
// as it was.
TfrmProjektOptionen::TfrmProjektOptionen(ProjectSettings& settings, AppServices& services,
                                         const Texts& texts, QWidget* parent)
    : QDialog(parent), settings_(settings), svc_(services), texts_(texts) {
    setObjectName("frmProjektOptionen");
    KeepFromMinimising(this);
    QFont font("Arial");
    font.setPixelSize(11);
    setFont(font);
    // Made before the controls: Tab reaches the tab bar before the page's controls.
    pcProjektOptionen = new QTabWidget(this);
    pcProjektOptionen->setObjectName("pcProjektOptionen");
    // The option widgets belong to ProjectControls, not to this dialog. The Build*Tab methods only
    // place them in layouts. The same class serves the wizard with Kind::Wizard.
    controls_ = new ProjectControls(this, ProjectControls::Kind::Options, texts_, svc_.dialogs,
                                    svc_.fs, svc_.messages);
    // Each time ProjectControls asks for a brand-mark preview, it reaches ShowBrandMarkPreview
    // with the path to show.
    controls_->onShowBrandMark = [this](const std::string& path) { ShowBrandMarkPreview(path); };

    // This order fixes the tab indexes 0 to 3. InitSprache's setTabText calls and ShowHelpForTab's
    // cast to OptionsTab both depend on those indexes.
    BuildStartTab();
    BuildWindowTab();
    BuildRestrictionsTab();
    BuildFileTypesTab();
    // The platform's order of OK and Cancel.
    auto* buttons = new QDialogButtonBox(this);
    buttons->setObjectName("bbButtons");
    sbOK = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    sbOK->setObjectName("sbOK");
    sbAbbruch = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    sbAbbruch->setObjectName("sbAbbruch");
    // With auto-default off, no button claims Enter. Enter is routed by eventFilter instead.
    for (QPushButton* b : {sbAbbruch, sbOK}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(88);
    }
    connect(sbOK, &QPushButton::clicked, this, [this] { sbOKClick(); });
    connect(sbAbbruch, &QPushButton::clicked, this, [this] { sbAbbruchClick(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(pcProjektOptionen);
    layout->addWidget(buttons);
    // The size is fixed only after the layout is complete, so the four tab pages must fit inside
    // 425 x 339.
    setFixedSize(425, 339);

    // Captions are set before the values are loaded, so ProjectControls labels its widgets before
    // SettingsToControls fills them.
    InitSprache();
    controls_->SettingsToControls(settings_);
    // The open-without-asking check box belongs to this dialog rather than to ProjectControls. It
    // is read here, and sbOKClick writes it back through SetOn.
    cbDateitypenOhneAbfrageStarten->setChecked(IsOn(settings_, Switch::OpenWithoutAsking));
    // LoadFileTypes fills extensionList_ and the list widget together, keeping the same row order
    // in both.
    LoadFileTypes();
    // The dialog always opens on the start and output file tab, whatever tab was shown last time.
    pcProjektOptionen->setCurrentWidget(tsStartAusgabedatei);
    sbOK->setFocus();

    // The form sees every key first.
    installEventFilter(this);
    // Only widgets that exist at this point get the filter. The web view creates its drawing
    // widget later, so that widget is hooked up separately on loadFinished in BuildWindowTab.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

TfrmProjektOptionen::~TfrmProjektOptionen() = default;

void TfrmProjektOptionen::BuildStartTab() {
    ProjectControls& c = *controls_;
    // The page is created without a parent; addTab makes the tab widget its parent.
    tsStartAusgabedatei = new QWidget;
    tsStartAusgabedatei->setObjectName("tsStartAusgabedatei");
    pcProjektOptionen->addTab(tsStartAusgabedatei, QString());
    // Tight margins: the three output types and the language need the whole height.
    auto* tab = new QVBoxLayout(tsStartAusgabedatei);
    tab->setContentsMargins(6, 4, 6, 4);
    tab->setSpacing(4);
    gbStartdatei = Group(tsStartAusgabedatei, "gbStartdatei");
    auto* start = new QHBoxLayout(gbStartdatei);
    start->setContentsMargins(9, 4, 9, 6);
    // Adding ProjectControls' widgets to this layout reparents them into the group box.
    start->addWidget(c.edStartdatei);
    start->addWidget(c.sbStartdateiBrowse);
    gbKompilieren = Group(tsStartAusgabedatei, "gbKompilieren");
    auto* output = new QVBoxLayout(gbKompilieren);
    output->setContentsMargins(9, 4, 9, 6);
    output->setSpacing(3);
    auto* outputRow = new QHBoxLayout;
    outputRow->addWidget(c.edAusgabedatei);
    outputRow->addWidget(c.sbAusgabedateiBrowse);
    output->addLayout(outputRow);
    output->addWidget(c.rbAusgabedateiExe);
    output->addWidget(c.rbAusgabedateiQbk);
    output->addWidget(c.rbAusgabedateiHtml);
    gbSprache = Group(tsStartAusgabedatei, "gbSprache");
    auto* language = new QVBoxLayout(gbSprache);
    language->setContentsMargins(9, 4, 9, 6);
    language->setSpacing(3);
    language->addLayout(Row({c.cbSpracheAuswahl}));
    language->addWidget(c.cbSpracheAuswahlInAusgabedatei);
    tab->addWidget(gbStartdatei);
    tab->addWidget(gbKompilieren);
    tab->addWidget(gbSprache);
    tab->addStretch();
}

void TfrmProjektOptionen::BuildWindowTab() {
    ProjectControls& c = *controls_;
    tsFenster = new QWidget;
    tsFenster->setObjectName("tsFenster");
    pcProjektOptionen->addTab(tsFenster, QString());
    // Tight margins: the German captions need the whole width.
    auto* tab = new QHBoxLayout(tsFenster);
    tab->setContentsMargins(4, 4, 4, 4);
    tab->setSpacing(4);
    gbFenster = Group(tsFenster, "gbFenster");
    auto* window = new QVBoxLayout(gbFenster);
    window->setContentsMargins(6, 4, 4, 4);
    window->setSpacing(3);
    window->addWidget(c.rbFensterStandard);
    window->addWidget(c.rbFensterMaximiert);
    window->addLayout(Row({c.cbFensterRahmen}, 8));
    window->addLayout(Row({c.cbFensterBeenden}, 8));
    window->addWidget(c.rbFensterSpezielleGroesse);
    auto* size = new QGridLayout;
    size->setContentsMargins(8, 0, 0, 0);
    size->addWidget(c.lblFensterBreite, 0, 0);
    size->addWidget(c.edFensterBreite, 0, 1);
    size->addWidget(c.lblFensterHoehe, 1, 0);
    size->addWidget(c.edFensterHoehe, 1, 1);
    size->setColumnStretch(2, 1);
    c.edFensterBreite->setFixedWidth(48);
    c.edFensterHoehe->setFixedWidth(48);
    window->addLayout(size);
    window->addLayout(Row({c.cbFensterFixiert}, 8));
    window->addStretch();

    auto* right = new QVBoxLayout;
    gbLeisten = Group(tsFenster, "gbLeisten");
    auto* bars = new QVBoxLayout(gbLeisten);
    bars->setContentsMargins(6, 4, 4, 4);
    bars->setSpacing(3);
    bars->addWidget(c.cbLeistenMenue);
    bars->addWidget(c.cbLeistenNav);
    bars->addWidget(c.cbLeistenStat);
    bgBrandmarke = Group(tsFenster, "bgBrandmarke");
    auto* brand = new QVBoxLayout(bgBrandmarke);
    brand->setContentsMargins(6, 4, 4, 4);
    // The 44 x 29 sunken frame with a 2-pixel line leaves a 40 x 25 inside starting at (2,2). The
    // preview view below fills exactly that space.
    pnlBrandmarkeVorschau = new QFrame(bgBrandmarke);
    pnlBrandmarkeVorschau->setObjectName("pnlBrandmarkeVorschau");
    pnlBrandmarkeVorschau->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlBrandmarkeVorschau->setLineWidth(2);
    pnlBrandmarkeVorschau->setFixedSize(44, 29);
    HTMLBrandmarkeVorschau = new HtmlView(svc_.fs, pnlBrandmarkeVorschau);
    HTMLBrandmarkeVorschau->setObjectName("HTMLBrandmarkeVorschau");
    HTMLBrandmarkeVorschau->setGeometry(2, 2, 40, 25);
    HTMLBrandmarkeVorschau->SetDefaultFonts("Times New Roman", "Courier New");
    QWebEngineView* engine = HTMLBrandmarkeVorschau->Engine();
    // Scroll bars are turned off because the preview area is too small to scroll.
    engine->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    // This script runs in the application's script world on every page loaded into the preview. It
    // removes the body margin, hides overflow and turns off text selection, so only the picture
    // fills the 40 x 25 view.
    QWebEngineScript noMargins;
    noMargins.setName("brand-mark margins");
    noMargins.setInjectionPoint(QWebEngineScript::DocumentReady);
    noMargins.setWorldId(QWebEngineScript::ApplicationWorld);
    noMargins.setSourceCode(
        "if (document.body) { document.body.style.margin = '0';"
        " document.body.style.overflow = 'hidden';"
        " document.body.style.userSelect = 'none'; }");
    engine->page()->scripts().insert(noMargins);
    // A click on the picture chooses another one.
    HTMLBrandmarkeVorschau->onHotSpotClick = [](const std::string&) { return true; };
    // The engine draws into a widget of its own that it makes with the first page.
    connect(HTMLBrandmarkeVorschau, &HtmlView::loadFinished, this,
            [this] { HTMLBrandmarkeVorschau->FocusTarget()->installEventFilter(this); });
    brand->addWidget(pnlBrandmarkeVorschau);
    brand->addWidget(c.edLeistenBrandmarke);
    brand->addLayout(Row({c.sbLeistenBrandmarkeBrowse}));
    c.followNav = {bgBrandmarke, HTMLBrandmarkeVorschau};
    right->addWidget(gbLeisten);
    right->addWidget(bgBrandmarke);
    right->addStretch();
    // The window group and the right column share the width in a 3:2 ratio.
    tab->addWidget(gbFenster, 3);
    tab->addLayout(right, 2);
}

void TfrmProjektOptionen::BuildRestrictionsTab() {
    ProjectControls& c = *controls_;
    tsEinschraenkungen = new QWidget;
    tsEinschraenkungen->setObjectName("tsEinschraenkungen");
    pcProjektOptionen->addTab(tsEinschraenkungen, QString());
    auto* tab = new QVBoxLayout(tsEinschraenkungen);
    tab->setContentsMargins(6, 4, 6, 4);
    tab->setSpacing(2);
    gbEinschraenkungen = Group(tsEinschraenkungen, "gbEinschraenkungen");
    // One column: the German captions are too long for two.
    auto* restrictions = new QVBoxLayout(gbEinschraenkungen);
    restrictions->setSpacing(0);
    restrictions->setContentsMargins(9, 2, 9, 4);
    for (QWidget* w : {c.cbEinschraenkungenKopieren, c.cbEinschraenkungenSuchen,
                       c.cbEinschraenkungenDrucken, c.cbEinschraenkungenExterneLinks,
                       c.cbEinschraenkungenBildSpeichernUnter, c.cbEinschraenkungenPrintScreenKey})
        restrictions->addWidget(w);
    gbPasswort = Group(tsEinschraenkungen, "gbPasswort");
    auto* password = new QHBoxLayout(gbPasswort);
    password->setContentsMargins(9, 2, 9, 4);
    password->addWidget(c.cbPasswortStart);
    password->addWidget(c.edPasswortStart);
    // The field has a fixed width, so a long password cannot widen the group box.
    c.edPasswortStart->setFixedWidth(150);
    password->addStretch();
    gbVolltextsuche = Group(tsEinschraenkungen, "gbVolltextsuche");
    auto* search = new QVBoxLayout(gbVolltextsuche);
    search->setContentsMargins(9, 2, 9, 4);
    search->setSpacing(2);
    search->addWidget(c.cbVolltextsucheAktivieren);
    search->addLayout(Row({c.lblVolltextsucheErgebnisframe, c.edVolltextsucheErgebnisframe}));
    c.edVolltextsucheErgebnisframe->setFixedWidth(150);
    tab->addWidget(gbEinschraenkungen);
    tab->addWidget(gbPasswort);
    tab->addWidget(gbVolltextsuche);
    tab->addStretch();
}

void TfrmProjektOptionen::BuildFileTypesTab() {
    tsDateitypen = new QWidget;
    tsDateitypen->setObjectName("tsDateitypen");
    pcProjektOptionen->addTab(tsDateitypen, QString());
    auto* tab = new QVBoxLayout(tsDateitypen);
    tab->setSpacing(4);
    auto label = [this](const char* name) {
        auto* l = new QLabel(tsDateitypen);
        l->setObjectName(name);
        l->setWordWrap(true);
        return l;
    };
    lblDateitypenText1 = label("lblDateitypenText1");
    lblDateitypenText2 = label("lblDateitypenText2");
    lblDateitypenText3 = label("lblDateitypenText3");
    lvDateitypen = new QListWidget(tsDateitypen);
    lvDateitypen->setObjectName("lvDateitypen");
    // Only one row can be selected, which is the single row sbDateitypenEntfernenClick removes.
    lvDateitypen->setSelectionMode(QAbstractItemView::SingleSelection);
    // Row text cannot be edited. AppendFileTypeRow sets no editable flag, so users can change only
    // the check box.
    lvDateitypen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvDateitypen->setIconSize(QSize(16, 16));
    lvDateitypen->setFixedWidth(120);
    sbDateitypenHinzufuegen = new QPushButton(tsDateitypen);
    sbDateitypenHinzufuegen->setObjectName("sbDateitypenHinzufuegen");
    sbDateitypenEntfernen = new QPushButton(tsDateitypen);
    sbDateitypenEntfernen->setObjectName("sbDateitypenEntfernen");
    // Remove starts disabled. lvDateitypenChange enables it only while a row is selected.
    sbDateitypenEntfernen->setEnabled(false);
    for (QPushButton* b : {sbDateitypenHinzufuegen, sbDateitypenEntfernen})
        b->setAutoDefault(false);
    cbDateitypenOhneAbfrageStarten = new QCheckBox(tsDateitypen);
    cbDateitypenOhneAbfrageStarten->setObjectName("cbDateitypenOhneAbfrageStarten");
    connect(sbDateitypenHinzufuegen, &QPushButton::clicked, this,
            [this] { sbDateitypenHinzufuegenClick(); });
    connect(sbDateitypenEntfernen, &QPushButton::clicked, this,
            [this] { sbDateitypenEntfernenClick(); });
    connect(lvDateitypen, &QListWidget::itemSelectionChanged, this,
            [this] { lvDateitypenChange(); });
    // itemChanged also fires when a check box is toggled, so the Remove button state is checked
    // again then.
    connect(lvDateitypen, &QListWidget::itemChanged, this, [this] { lvDateitypenChange(); });

    tab->addWidget(lblDateitypenText1);
    tab->addWidget(lblDateitypenText2);
    tab->addWidget(lblDateitypenText3);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(lvDateitypen);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(sbDateitypenHinzufuegen);
    buttons->addWidget(sbDateitypenEntfernen);
    buttons->addStretch();
    listRow->addLayout(buttons);
    listRow->addStretch();
    // A stretch factor of 1 gives the list row all the spare height of the tab.
    tab->addLayout(listRow, 1);
    tab->addWidget(cbDateitypenOhneAbfrageStarten);
}

// The tab indexes 0 to 3 follow the order of the Build*Tab calls in the constructor.
void TfrmProjektOptionen::InitSprache() {
    const Texts& t = texts_;
    setWindowTitle(Q(t.Text(TextId::ProjectOptions)));
    pcProjektOptionen->setTabText(0, Q(t.Text(TextId::StartOutputFile)));
    pcProjektOptionen->setTabText(1, Q(t.Text(TextId::Window)));
    pcProjektOptionen->setTabText(2, Q(t.Text(TextId::Restrictions)));
    pcProjektOptionen->setTabText(3, Q(t.Text(TextId::FileTypes)));
    gbStartdatei->setTitle(Q(t.Text(TextId::StartFile) + " :"));
    gbKompilieren->setTitle(Q(t.Text(TextId::OutputFile) + " :"));
    gbSprache->setTitle(Q(t.Text(TextId::Language) + " :"));
    gbFenster->setTitle(Q(t.Text(TextId::Window) + " :"));
    gbLeisten->setTitle(Q(t.Text(TextId::Bars) + " :"));
    bgBrandmarke->setTitle(Q(t.Text(TextId::Branding)));
    gbEinschraenkungen->setTitle(Q(t.Text(TextId::Restrictions) + " :"));
    gbPasswort->setTitle(Q(t.Text(TextId::PasswordProtection) + " :"));
    gbVolltextsuche->setTitle(Q(t.Text(TextId::FullTextSearch) + " :"));
    lblDateitypenText1->setText(Q(t.Text(TextId::FileTypesText1)));
    lblDateitypenText2->setText(Q(t.Text(TextId::FileTypesText2)));
    lblDateitypenText3->setText(Q(t.Text(TextId::FileTypesText3)));
    sbDateitypenHinzufuegen->setText(Q(t.Text(TextId::Add)));
    sbDateitypenEntfernen->setText(Q(t.Text(TextId::Remove)));
    cbDateitypenOhneAbfrageStarten->setText(Q(t.Text(TextId::OpenWithoutAsking)));
    sbAbbruch->setText(Q(t.Text(TextId::Cancel)));
    sbOK->setText(Q(t.Text(TextId::Ok)));
    // The option widgets owned by ProjectControls are labelled there, not here.
    controls_->InitSprache();
}

// memHtml keeps the page built from the path as typed (trimmed). The page actually loaded names
// the same file through the view's URL form.
void TfrmProjektOptionen::ShowBrandMarkPreview(const std::string& path) {
    const std::string trimmed = Trim(path);
    memHtml = BrandMarkPage(trimmed);
    // The engine reaches files only by the view's own URLs, so the source it is given names
    // the same file that way.
    std::string source;
    if (!trimmed.empty()) {
        // If the URL cannot be formed, the exception is swallowed. source then stays empty, just
        // as it does for an empty path, and the page is built without a file.
        try {
            source = UrlOfPath(FullPath(trimmed)).toString(QUrl::FullyEncoded).toStdString();
        } catch (const std::exception&) {
        }
    }
    // The page is loaded as text with a file name under the program folder as its location.
    HTMLBrandmarkeVorschau->LoadText(BrandMarkPage(source),
                                     svc_.programFolder + "brandmark-preview.htm");
}

// ---- file types ----

void TfrmProjektOptionen::LoadFileTypes() {
    // The parsed rows are already unique: no search per row, however long a stored list is.
    for (const FileTypeRow& row : ParseFileTypes(settings_.FileTypes))
        AppendFileTypeRow(row.extension, row.checked);
}

// Row i of lvDateitypen always matches extensionList_[i]. Removing a row and sbOKClick both index
// one with the other, so the two must only change together. Returns the new row's index.
int TfrmProjektOptionen::AppendFileTypeRow(const std::string& extension, bool checked) {
    extensionList_.push_back(extension);
    // The shown text has a leading space in front of the extension. The bare extension is kept
    // only in extensionList_.
    auto* item = new QListWidgetItem(FileTypeIcon(extension), Q(" " + extension));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    lvDateitypen->addItem(item);
    return lvDateitypen->count() - 1;
}

// The extension is normalized before it is looked up, so a duplicate returns its existing row with
// its check state unchanged. Only a new extension is appended, and it starts unchecked.
int TfrmProjektOptionen::AddFileType(const std::string& extensionIn) {
    const std::string extension = NormalizeExtension(extensionIn);
    const int existing = FindExtension(extensionList_, extension);
    if (existing >= 0) return existing;
    return AppendFileTypeRow(extension, false);
}

void TfrmProjektOptionen::sbDateitypenHinzufuegenClick() {
    // The limit is checked before the entry dialog opens, so the user is not asked for an
    // extension that could not be added.
    if (lvDateitypen->count() >= kMaxFileTypeRows) {
        svc_.messages.Show("!!!", texts_.Text(TextId::FileTypeLimit), MessageIcon::Warning,
                           MessageButtons::Ok);
        return;
    }
    std::string extension;
    {
        TfrmDateityp entry(texts_, this);
        if (entry.exec() != QDialog::Accepted) return;
        extension = entry.edDateityp->text().toStdString();
    }
    // The returned row is selected and checked in both cases. Re-entering an extension that is
    // listed but unchecked therefore checks it.
    const int row = AddFileType(extension);
    lvDateitypen->setCurrentRow(row);
    lvDateitypen->item(row)->setCheckState(Qt::Checked);
    lvDateitypen->setFocus();
}

void TfrmProjektOptionen::sbDateitypenEntfernenClick() {
    const int row = lvDateitypen->currentRow();
    // The current row can outlive its selection, for example after the clearSelection below. So a
    // row is removed only when it is both current and selected.
    if (row < 0 || !lvDateitypen->item(row)->isSelected()) return;
    // Erasing the same index from extensionList_ and the list widget keeps their rows aligned.
    // takeItem hands back the item, which is then deleted.
    extensionList_.erase(extensionList_.begin() + row);
    delete lvDateitypen->takeItem(row);
    // No row stays selected: a second click on Remove must not take the next type as well.
    lvDateitypen->clearSelection();
    lvDateitypen->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
    // No row is selected any more, so this call disables the Remove button.
    lvDateitypenChange();
}

void TfrmProjektOptionen::lvDateitypenChange() {
    sbDateitypenEntfernen->setEnabled(!lvDateitypen->selectedItems().isEmpty());
}

// ---- OK, Cancel, keys ----

void TfrmProjektOptionen::sbOKClick() {
    // On the first failed check, the tab holding the bad input is brought forward and its warning
    // is shown. The method then returns with settings_ untouched. The dialog is disabled while the
    // message is open.
    if (auto failed = FirstFailedCheck(controls_->Input(), svc_.fs)) {
        pcProjektOptionen->setCurrentIndex(static_cast<int>(failed->tab));
        setEnabled(false);
        svc_.messages.Show(texts_.Text(TextId::ProjectOptions), texts_.Text(failed->textId),
                           MessageIcon::Warning, MessageButtons::Ok);
        setEnabled(true);
        return;
    }
    // Settings are written only once every check has passed. The file-type rows are rebuilt in
    // list order from extensionList_ and each row's check state.
    controls_->ControlsToSettings(settings_);
    std::vector<FileTypeRow> rows;
    for (int i = 0; i < lvDateitypen->count(); ++i)
        rows.push_back({extensionList_[i], lvDateitypen->item(i)->checkState() == Qt::Checked});
    settings_.FileTypes = ComposeFileTypes(rows);
    SetOn(settings_, Switch::OpenWithoutAsking, cbDateitypenOhneAbfrageStarten->isChecked());
    accept();
}

void TfrmProjektOptionen::sbAbbruchClick() {
    reject();
}

void TfrmProjektOptionen::ShowHelpForTab() {
    // currentIndex() is -1 when there is no current tab. std::max turns that into 0, so help falls
    // back to the first tab.
    const auto tab = static_cast<OptionsTab>(std::max(0, pcProjektOptionen->currentIndex()));
    ShowHelp(kOptionsHelpTopic, OptionsHelpAnchor(tab), svc_.programFolder, texts_, svc_.fs,
             svc_.messages, svc_.shell);
}

// Every child widget and, after each page load, the preview's drawing widget send their events
// here first.
bool TfrmProjektOptionen::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::MouseButtonRelease && widget &&
        widget == HTMLBrandmarkeVorschau->FocusTarget() && HTMLBrandmarkeVorschau->isEnabled()) {
        controls_->sbLeistenBrandmarkeBrowseClick();  // HTMLBrandmarkeVorschauImageClick
        return true;
    }
    // Keys of this window only; an open drop-down list keeps its own.
    if (event->type() != QEvent::KeyPress || !widget || widget->window() != this)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl+Tab and Ctrl+Shift+Tab turn the tabs wherever the focus is, on OK as well.
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
        (key->modifiers() & Qt::ControlModifier)) {
        // Qt reports Shift+Tab as Key_Backtab. The Shift test also covers a plain Tab that arrives
        // with Shift held.
        const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        const int count = pcProjektOptionen->count();
        pcProjektOptionen->setCurrentIndex(
            (pcProjektOptionen->currentIndex() + (back ? -1 : 1) + count) % count);
        return true;
    }
    switch (key->key()) {
        // Enter runs the OK checks from any widget in the dialog, line edits and the list
        // included.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            sbOKClick();
            return true;
        case Qt::Key_Escape:
            sbAbbruchClick();
            return true;
        case Qt::Key_F1:
            ShowHelpForTab();
            return true;
        default:
            return QDialog::eventFilter(watched, event);
    }
}

}  // namespace quobel
