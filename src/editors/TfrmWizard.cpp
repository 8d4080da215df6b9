// The project wizard (see TfrmWizard.h).
#include "editors/TfrmWizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "editors/EditorRules.h"
#include "editors/FixedDialog.h"
#include "editors/ProjectControls.h"
#include "model/ProjectSettings.h"
#include "model/Texts.h"
#include "platform/Messages.h"
#include "platform/Strings.h"
#include "services/ShowHelp.h"

namespace quobel {

namespace {

// Also turns each CRLF pair into a single LF. InitSprache joins its texts with "\r\n".
QString Q(const std::string& s) {
    return QString::fromStdString(s).replace("\r\n", "\n");
}

// There is one name per page, and index i is page i + 1. Each heading label is named by replacing
// "pnl" with "lbl", and InitSprache finds the heading again by that derived name.
const char* const kPanelNames[TfrmWizard::kPages] = {
    "pnlWillkommen",       "pnlStartdatei",    "pnlAusgabedatei", "pnlFenster", "pnlLeisten",
    "pnlEinschraenkungen", "pnlVolltextsuche", "pnlPasswort",     "pnlSprache", "pnlErstellen"};

// Each page has a number that InitSprache passes to Texts::Text for the page heading.
const int kHeadings[TfrmWizard::kPages] = {138, 120, 30, 73, 90, 65, 141, 105, 118, 79};

QHBoxLayout* Row(std::initializer_list<QWidget*> widgets, int indent = 0) {
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    if (indent) row->addSpacing(indent);
    for (QWidget* w : widgets) row->addWidget(w);
    row->addStretch();
    return row;
}

}  // namespace

// currentPage_ counts from 1 up to kPages, while panels is indexed from 0. settings_ is written
// only in Create.
TfrmWizard::TfrmWizard(ProjectSettings& settings, AppServices& services, const Texts& texts,
                       WizardHost host, QWidget* parent)
    : QDialog(parent), settings_(settings), svc_(services), texts_(texts), host_(std::move(host)) {
    setObjectName("frmWizard");
    KeepFromMinimising(this);
    QFont font("Arial");
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(466, 280);
    // The option widgets belong to ProjectControls. BuildPages moves each of them onto the page
    // that shows it.
    controls_ = new ProjectControls(this, ProjectControls::Kind::Wizard, texts_, svc_.dialogs,
                                    svc_.fs, svc_.messages);
    BuildPages();

    pnlLinie = new QFrame(this);
    pnlLinie->setObjectName("pnlLinie");
    pnlLinie->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    // The separator line sits at y 240, above the row of buttons at y 251.
    pnlLinie->setGeometry(8, 240, 449, 2);
    auto button = [this](const char* name, int left, int width) {
        auto* b = new QPushButton(this);
        b->setObjectName(name);
        b->setGeometry(left, 251, width, 22);
        b->setAutoDefault(false);
        return b;
    };
    btnAbbruch = button("btnAbbruch", 8, 73);
    btnZurueck = button("btnZurueck", 208, 81);
    btnVorwaerts = button("btnVorwaerts", 296, 81);
    btnHilfe = button("btnHilfe", 384, 73);
    connect(btnAbbruch, &QPushButton::clicked, this, [this] { btnAbbruchClick(); });
    connect(btnZurueck, &QPushButton::clicked, this, [this] { btnZurueckClick(); });
    connect(btnVorwaerts, &QPushButton::clicked, this, [this] { btnVorwaertsClick(); });
    connect(btnHilfe, &QPushButton::clicked, this, [this] { btnHilfeClick(); });

    // InitSprache sets only the captions that never change. ShowPage sets the Forward or Create
    // caption and the title for each page.
    InitSprache();
    controls_->SettingsToControls(settings_);
    currentPage_ = 1;
    ShowPage();
    btnVorwaerts->setFocus();

    // The form sees every key first.
    installEventFilter(this);
    // Only widgets that exist now send keys through eventFilter. All pages and buttons have been
    // created by this point.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

TfrmWizard::~TfrmWizard() = default;

QLabel* TfrmWizard::Memo(QWidget* panel, const char* name) {
    // Explanations read like labels: no border, no caret, never focused.
    auto* memo = new QLabel(panel);
    memo->setObjectName(name);
    memo->setWordWrap(true);
    memo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    memo->setFocusPolicy(Qt::NoFocus);
    memo->setContextMenuPolicy(Qt::PreventContextMenu);
    return memo;
}

void TfrmWizard::BuildPages() {
    ProjectControls& c = *controls_;
    auto* logo = new QLabel(this);
    logo->setObjectName("imgWizard");
    // The logo is scaled to the 96-pixel width of its label. The 8 pixels to its left and its
    // 96-pixel width leave the page panels from x = 112.
    logo->setPixmap(QPixmap(":/images/logo.gif").scaledToWidth(96, Qt::SmoothTransformation));
    logo->setGeometry(8, 8, 96, 100);
    std::array<QVBoxLayout*, kPages> layouts{};
    for (int i = 0; i < kPages; ++i) {
        QWidget* panel = new QWidget(this);
        panel->setObjectName(kPanelNames[i]);
        // The welcome page starts at x 60 and the others at x 112. With a width of 345, the other
        // pages end at 457, the same right edge as the separator line (8 + 449).
        panel->setGeometry(i == 0 ? 60 : 112, 8, 345, 225);
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        auto* heading = new QLabel(panel);
        heading->setObjectName(QString(kPanelNames[i]).replace("pnl", "lbl"));
        heading->setFixedHeight(17);
        QFont bold = heading->font();
        bold.setBold(true);
        bold.setPixelSize(13);
        heading->setFont(bold);
        layout->addWidget(heading);
        panels[i] = panel;
        layouts[i] = layout;
    }
    // The welcome page is wider and has no picture beside it.
    logo->setVisible(false);

    // Widgets created by ProjectControls are moved onto the page panel, so they hide and show
    // along with their page.
    auto reparent = [](QWidget* panel, std::initializer_list<QWidget*> widgets) {
        for (QWidget* w : widgets) w->setParent(panel);
    };
    QVBoxLayout* l = layouts[0];
    l->addWidget(Memo(panels[0], "memWillkommenText"));
    l->addStretch();

    l = layouts[1];
    l->addWidget(Memo(panels[1], "memStartdateiText"));
    reparent(panels[1], {c.edStartdatei, c.sbStartdateiBrowse});
    l->addLayout(Row({c.edStartdatei, c.sbStartdateiBrowse}));
    c.edStartdatei->setMinimumWidth(250);
    l->addStretch();

    l = layouts[2];
    l->addWidget(Memo(panels[2], "memAusgabedateiText1"));
    reparent(panels[2], {c.edAusgabedatei, c.sbAusgabedateiBrowse, c.rbAusgabedateiExe,
                         c.rbAusgabedateiQbk, c.rbAusgabedateiHtml});
    l->addLayout(Row({c.edAusgabedatei, c.sbAusgabedateiBrowse}));
    c.edAusgabedatei->setMinimumWidth(250);
    l->addSpacing(8);
    l->addWidget(Memo(panels[2], "memAusgabedateiText2"));
    l->addWidget(c.rbAusgabedateiExe);
    l->addWidget(c.rbAusgabedateiQbk);
    l->addWidget(c.rbAusgabedateiHtml);
    l->addStretch();

    l = layouts[3];
    l->addWidget(Memo(panels[3], "memFensterText"));
    reparent(panels[3],
             {c.rbFensterStandard, c.rbFensterMaximiert, c.cbFensterRahmen, c.cbFensterBeenden,
              c.rbFensterSpezielleGroesse, c.lblFensterBreite, c.edFensterBreite, c.lblFensterHoehe,
              c.edFensterHoehe, c.cbFensterFixiert});
    // The window page holds the most rows, so its spacing is cut to 1 pixel to fit into the
    // 225-pixel panel.
    l->setSpacing(1);
    l->addWidget(c.rbFensterStandard);
    l->addWidget(c.rbFensterMaximiert);
    l->addLayout(Row({c.cbFensterRahmen, c.cbFensterBeenden}, 16));
    l->addWidget(c.rbFensterSpezielleGroesse);
    c.edFensterBreite->setFixedWidth(48);
    c.edFensterHoehe->setFixedWidth(48);
    l->addLayout(
        Row({c.lblFensterBreite, c.edFensterBreite, c.lblFensterHoehe, c.edFensterHoehe}, 16));
    l->addLayout(Row({c.cbFensterFixiert}, 16));
    l->addStretch();

    l = layouts[4];
    l->addWidget(Memo(panels[4], "memLeistenText1"));
    reparent(panels[4], {c.cbLeistenMenue, c.cbLeistenNav, c.cbLeistenStat, c.edLeistenBrandmarke,
                         c.sbLeistenBrandmarkeBrowse});
    l->setSpacing(2);
    l->addWidget(c.cbLeistenMenue);
    l->addWidget(c.cbLeistenNav);
    l->addWidget(c.cbLeistenStat);
    QLabel* leisten2 = Memo(panels[4], "memLeistenText2");
    l->addWidget(leisten2);
    l->addLayout(Row({c.edLeistenBrandmarke, c.sbLeistenBrandmarkeBrowse}));
    c.edLeistenBrandmarke->setMinimumWidth(250);
    l->addStretch();
    c.followNav = {leisten2};

    l = layouts[5];
    l->addWidget(Memo(panels[5], "memEinschraenkungenText"));
    reparent(panels[5],
             {c.cbEinschraenkungenKopieren, c.cbEinschraenkungenSuchen, c.cbEinschraenkungenDrucken,
              c.cbEinschraenkungenExterneLinks, c.cbEinschraenkungenBildSpeichernUnter,
              c.cbEinschraenkungenPrintScreenKey});
    l->setSpacing(2);
    for (QWidget* w : {c.cbEinschraenkungenKopieren, c.cbEinschraenkungenSuchen,
                       c.cbEinschraenkungenDrucken, c.cbEinschraenkungenExterneLinks,
                       c.cbEinschraenkungenBildSpeichernUnter, c.cbEinschraenkungenPrintScreenKey})
        l->addWidget(w);
    l->addStretch();

    l = layouts[6];
    l->addWidget(Memo(panels[6], "memVolltextsucheText"));
    reparent(panels[6], {c.cbVolltextsucheAktivieren, c.lblVolltextsucheErgebnisframe,
                         c.edVolltextsucheErgebnisframe});
    l->addWidget(c.cbVolltextsucheAktivieren);
    QLabel* search2 = Memo(panels[6], "memVolltextsucheText2");
    l->addWidget(search2);
    c.edVolltextsucheErgebnisframe->setFixedWidth(150);
    l->addLayout(Row({c.lblVolltextsucheErgebnisframe, c.edVolltextsucheErgebnisframe}));
    l->addStretch();
    c.followSearch = {search2};

    l = layouts[7];
    l->addWidget(Memo(panels[7], "memPasswortText1"));
    reparent(panels[7], {c.cbPasswortStart, c.edPasswortStart});
    c.edPasswortStart->setFixedWidth(150);
    l->addLayout(Row({c.cbPasswortStart, c.edPasswortStart}));
    l->addStretch();

    l = layouts[8];
    l->addWidget(Memo(panels[8], "memSpracheText"));
    reparent(panels[8], {c.cbSpracheAuswahl, c.cbSpracheAuswahlInAusgabedatei});
    l->addLayout(Row({c.cbSpracheAuswahl}));
    l->addSpacing(6);
    QLabel* language2 = Memo(panels[8], "memSpracheText2");
    l->addWidget(language2);
    l->addWidget(c.cbSpracheAuswahlInAusgabedatei);
    l->addStretch();
    c.followMenu = {language2};

    l = layouts[9];
    l->addWidget(Memo(panels[9], "memErstellenText"));
    l->addStretch();
}

void TfrmWizard::InitSprache() {
    const Texts& t = texts_;
    // Each heading is found by its name derived from kPanelNames, so renaming a panel also renames
    // its heading.
    for (int i = 0; i < kPages; ++i)
        panels[i]
            ->findChild<QLabel*>(QString(kPanelNames[i]).replace("pnl", "lbl"))
            ->setText(Q(t.Text(kHeadings[i])));
    auto memo = [this](const char* name, const std::string& text) {
        findChild<QLabel*>(name)->setText(Q(text));
    };
    // The four welcome texts are separated by blank lines. Q turns the "\r\n" pairs into line
    // breaks.
    memo("memWillkommenText",
         t.Text(TextId::WizardWelcome1) + "\r\n\r\n" + t.Text(TextId::WizardWelcome2) + "\r\n\r\n" +
             t.Text(TextId::WizardWelcome3) + "\r\n\r\n" + t.Text(TextId::WizardWelcome4));
    memo("memStartdateiText", t.Text(TextId::WizardStartFileIntro));
    memo("memAusgabedateiText1", t.Text(TextId::ChooseOutputFile));
    memo("memAusgabedateiText2", t.Text(TextId::ChooseOutputType));
    memo("memFensterText", t.Text(TextId::WizardWindowIntro));
    memo("memLeistenText1", t.Text(TextId::WizardBarsIntro));
    memo("memLeistenText2", t.Text(TextId::WizardBrandMarkIntro));
    memo("memEinschraenkungenText", t.Text(TextId::WizardRestrictionsIntro));
    memo("memVolltextsucheText", t.Text(TextId::FullTextSearchIntro));
    memo("memVolltextsucheText2", t.Text(TextId::TargetFrameIntro));
    memo("memPasswortText1", t.Text(TextId::WizardPasswordIntro));
    memo("memSpracheText", t.Text(TextId::WizardLanguageIntro));
    memo("memSpracheText2", t.Text(TextId::LanguageMenuIntro));
    memo("memErstellenText", "\r\n\r\n" + t.Text(TextId::WizardDone));
    btnAbbruch->setText(Q(t.Text(TextId::Cancel)));
    btnHilfe->setText(Q(t.Text(TextId::Help)));
    // The Forward and Create captions are not set here, because they depend on the page and are
    // set by ShowPage.
    btnZurueck->setText(Q("<  " + t.Text(TextId::Back)));
    controls_->InitSprache();
}

// Only the current page stays visible. Page 1 hides the logo and disables Back. The last page
// turns Forward into Create, and the title shows "page/kPages".
void TfrmWizard::ShowPage() {
    for (QWidget* panel : panels) panel->setVisible(false);
    panels[currentPage_ - 1]->setVisible(true);
    findChild<QLabel*>("imgWizard")->setVisible(currentPage_ != 1);
    btnZurueck->setEnabled(currentPage_ != 1);
    btnVorwaerts->setText(currentPage_ < kPages ? Q(texts_.Text(TextId::Forward) + "  >")
                                                : Q(texts_.Text(TextId::Create)));
    setWindowTitle(Q(texts_.Text(TextId::ProjectWizard) + " - " + std::to_string(currentPage_) +
                     "/" + std::to_string(kPages)));
}

// On the last page Forward means Create, and no page check runs. On every other page,
// FailedPageCheck must pass before the page can advance.
void TfrmWizard::btnVorwaertsClick() {
    if (currentPage_ == kPages) {
        Create();
        return;
    }
    ProjectControls& c = *controls_;
    if (auto failed = FailedPageCheck(currentPage_, c.Input(), svc_.fs)) {
        setEnabled(false);
        svc_.messages.Show(texts_.Text(TextId::ProjectWizard), texts_.Text(failed->textId),
                           MessageIcon::Warning, MessageButtons::Ok);
        setEnabled(true);
        return;
    }
    // Leaving the start-file page asks the host to preview that file. If the output field is still
    // blank, it is filled with WithoutExtension of the start path, and the exe output type is
    // chosen.
    if (currentPage_ == 2) {
        const std::string start = c.StoredPath(c.edStartdatei);
        if (host_.previewStartFile) host_.previewStartFile(start);
        if (Trim(c.edAusgabedatei->text().toStdString()).empty()) {
            c.ShowPath(c.edAusgabedatei, WithoutExtension(start));
            c.rbAusgabedateiExeClick();
        }
    }
    ++currentPage_;
    ShowPage();
}

void TfrmWizard::btnZurueckClick() {
    // Back runs no checks and stops at page 1.
    if (currentPage_ <= 1) return;
    --currentPage_;
    ShowPage();
}

// The dialog hides before the host builds. The close then goes through btnAbbruchClick, so
// reloadPreview also runs after afterCreate and exec() returns Rejected.
void TfrmWizard::Create() {
    controls_->ControlsToSettings(settings_);
    hide();
    if (host_.build) host_.build();
    if (host_.afterCreate) host_.afterCreate();
    btnAbbruchClick();
}

void TfrmWizard::btnAbbruchClick() {
    // closing_ makes sure reloadPreview and the close happen only once, even if the dialog is
    // rejected again after Create.
    if (closing_) return;
    closing_ = true;
    // Undo the preview that leaving the start-file page showed.
    if (currentPage_ >= 2 && host_.reloadPreview) host_.reloadPreview();
    // QDialog::reject is called directly, so the reject override below does not call back into
    // this method.
    QDialog::reject();
}

void TfrmWizard::reject() {
    btnAbbruchClick();  // Escape and the close box cancel like the button
}

// The help anchor is chosen by the current page number.
void TfrmWizard::btnHilfeClick() {
    ShowHelp(kWizardHelpTopic, WizardHelpAnchor(currentPage_), svc_.programFolder, texts_, svc_.fs,
             svc_.messages, svc_.shell);
}

bool TfrmWizard::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Keys from other windows, such as an open drop-down list, pass through unchanged.
    if (event->type() != QEvent::KeyPress || !widget || widget->window() != this)
        return QDialog::eventFilter(watched, event);
    // Only Escape and F1 are taken over. Enter is left to the focused widget, since no wizard
    // button is auto-default.
    switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Escape:
            btnAbbruchClick();
            return true;
        case Qt::Key_F1:
            btnHilfeClick();
            return true;
        default:
            return QDialog::eventFilter(watched, event);
    }
}

}  // namespace quobel
