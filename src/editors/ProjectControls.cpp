// The shared editor controls (see ProjectControls.h).
#include "editors/ProjectControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

#include "model/PresentationOptions.h"
#include "model/ProjectSettings.h"
#include "model/Texts.h"
#include "platform/FileSystem.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Strings.h"
#include "services/FileDialogs.h"

namespace quobel {

namespace {

// Converts with QString::fromStdString, so the std::string is read as UTF-8.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The text is returned as typed, spaces included; the callers that store it trim it where they
// need to.
std::string S(const QLineEdit* edit) {
    return edit->text().toStdString();
}

// The twelve 25 x 15 flags of the reader languages side by side; pure red is transparent.
QPixmap FlagStrip() {
    // If the resource does not load, the pixmap stays null and InitSprache adds the languages
    // without icons.
    QPixmap strip(":/images/flags.gif");
    if (!strip.isNull()) strip.setMask(strip.createMaskFromColor(QColor(255, 0, 0)));
    return strip;
}

}  // namespace

// Every widget is a child of owner, and this object's QObject parent is owner too, so the window
// owns all of them and deletes them with itself.
ProjectControls::ProjectControls(QWidget* owner, Kind kind, const Texts& texts,
                                 FileDialogs& dialogs, FileSystem& fs, Messages& messages)
    : QObject(owner),
      owner_(owner),
      kind_(kind),
      texts_(texts),
      dialogs_(dialogs),
      fs_(fs),
      messages_(messages) {
    // A maxLength of 0 leaves QLineEdit's own length limit in place.
    auto edit = [owner](const char* name, int maxLength = 0) {
        auto* e = new QLineEdit(owner);
        e->setObjectName(name);
        if (maxLength > 0) e->setMaxLength(maxLength);
        return e;
    };
    auto button = [owner](const char* name) {
        auto* b = new QPushButton(owner);
        b->setObjectName(name);
        // In a dialog, an auto-default button becomes the default button when it has focus;
        // switching that off keeps Enter from opening a file dialog.
        b->setAutoDefault(false);
        return b;
    };
    auto check = [owner](const char* name) {
        auto* c = new QCheckBox(owner);
        c->setObjectName(name);
        return c;
    };
    auto radio = [owner](const char* name) {
        auto* r = new QRadioButton(owner);
        r->setObjectName(name);
        return r;
    };
    auto label = [owner](const char* name) {
        auto* l = new QLabel(owner);
        l->setObjectName(name);
        return l;
    };
    // Created in tab order: each browse button follows its edit.
    edStartdatei = edit("edStartdatei");
    sbStartdateiBrowse = button("sbStartdateiBrowse");
    edAusgabedatei = edit("edAusgabedatei");
    sbAusgabedateiBrowse = button("sbAusgabedateiBrowse");
    rbAusgabedateiExe = radio("rbAusgabedateiExe");
    rbAusgabedateiQbk = radio("rbAusgabedateiQbk");
    rbAusgabedateiHtml = radio("rbAusgabedateiHtml");
    cbSpracheAuswahl = new QComboBox(owner);
    cbSpracheAuswahl->setObjectName("cbSpracheAuswahl");
    // The 25 x 15 icon size matches one tile of the flag strip.
    cbSpracheAuswahl->setFixedWidth(145);
    cbSpracheAuswahl->setIconSize(QSize(25, 15));
    cbSpracheAuswahlInAusgabedatei = check("cbSpracheAuswahlInAusgabedatei");
    rbFensterStandard = radio("rbFensterStandard");
    rbFensterMaximiert = radio("rbFensterMaximiert");
    cbFensterRahmen = check("cbFensterRahmen");
    cbFensterBeenden = check("cbFensterBeenden");
    rbFensterSpezielleGroesse = radio("rbFensterSpezielleGroesse");
    lblFensterBreite = label("lblFensterBreite");
    // Four characters allow window sizes up to 9999 in each edit.
    edFensterBreite = edit("edFensterBreite", 4);
    lblFensterHoehe = label("lblFensterHoehe");
    edFensterHoehe = edit("edFensterHoehe", 4);
    cbFensterFixiert = check("cbFensterFixiert");
    cbLeistenMenue = check("cbLeistenMenue");
    cbLeistenNav = check("cbLeistenNav");
    cbLeistenStat = check("cbLeistenStat");
    edLeistenBrandmarke = edit("edLeistenBrandmarke");
    sbLeistenBrandmarkeBrowse = button("sbLeistenBrandmarkeBrowse");
    cbEinschraenkungenKopieren = check("cbEinschraenkungenKopieren");
    cbEinschraenkungenSuchen = check("cbEinschraenkungenSuchen");
    cbEinschraenkungenDrucken = check("cbEinschraenkungenDrucken");
    cbEinschraenkungenExterneLinks = check("cbEinschraenkungenExterneLinks");
    cbEinschraenkungenBildSpeichernUnter = check("cbEinschraenkungenBildSpeichernUnter");
    cbEinschraenkungenPrintScreenKey = check("cbEinschraenkungenPrintScreenKey");
    cbPasswortStart = check("cbPasswortStart");
    edPasswortStart = edit("edPasswortStart", 20);
    edPasswortStart->setEchoMode(QLineEdit::Password);
    // The password shows one "*" per character, whatever the style's own mask is.
    edPasswortStart->setStyleSheet("lineedit-password-character: 42");
    cbVolltextsucheAktivieren = check("cbVolltextsucheAktivieren");
    lblVolltextsucheErgebnisframe = label("lblVolltextsucheErgebnisframe");
    edVolltextsucheErgebnisframe = edit("edVolltextsucheErgebnisframe", 20);
    // Each buddy receives the focus when the label's mnemonic is used.
    lblFensterBreite->setBuddy(edFensterBreite);
    lblFensterHoehe->setBuddy(edFensterHoehe);
    lblVolltextsucheErgebnisframe->setBuddy(edVolltextsucheErgebnisframe);

    // The wizard shows the two groups on different pages; groups keep them exclusive.
    auto* outputType = new QButtonGroup(this);
    for (QRadioButton* r : {rbAusgabedateiExe, rbAusgabedateiQbk, rbAusgabedateiHtml})
        outputType->addButton(r);
    auto* windowMode = new QButtonGroup(this);
    for (QRadioButton* r : {rbFensterStandard, rbFensterMaximiert, rbFensterSpezielleGroesse})
        windowMode->addButton(r);
    // The window mode starts at standard until SettingsToControls loads a stored one.
    rbFensterStandard->setChecked(true);

    // clicked is emitted by user clicks but not by setChecked, so SettingsToControls has to run
    // the extension rule itself after loading a type.
    for (QRadioButton* r : {rbAusgabedateiExe, rbAusgabedateiQbk, rbAusgabedateiHtml})
        connect(r, &QRadioButton::clicked, this, [this] { rbAusgabedateiExeClick(); });
    // toggled is also emitted for programmatic changes, so the window rule runs during loading
    // too; switching a radio runs it twice, once for the button that is unchecked and once for the
    // one that is checked.
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(rbFensterStandard),
                               static_cast<QAbstractButton*>(rbFensterMaximiert),
                               static_cast<QAbstractButton*>(rbFensterSpezielleGroesse),
                               static_cast<QAbstractButton*>(cbFensterRahmen)})
        connect(b, &QAbstractButton::toggled, this, [this] { FensterFunktionenUpdate(); });
    // toggled fires only when the state changes, which is why SettingsToControls calls these
    // handlers itself after setting the boxes.
    connect(cbLeistenNav, &QCheckBox::toggled, this, [this] { cbLeistenNavClick(); });
    connect(cbLeistenMenue, &QCheckBox::toggled, this, [this] { cbLeistenMenueClick(); });
    connect(cbVolltextsucheAktivieren, &QCheckBox::toggled, this,
            [this] { cbVolltextsucheAktivierenClick(); });
    // textChanged is also emitted by setText, which is why edPasswortStartChange ignores changes
    // made while the window is hidden.
    connect(edPasswortStart, &QLineEdit::textChanged, this, [this] { edPasswortStartChange(); });
    connect(sbStartdateiBrowse, &QPushButton::clicked, this, [this] { sbStartdateiBrowseClick(); });
    connect(sbAusgabedateiBrowse, &QPushButton::clicked, this,
            [this] { sbAusgabedateiBrowseClick(); });
    connect(sbLeistenBrandmarkeBrowse, &QPushButton::clicked, this,
            [this] { sbLeistenBrandmarkeBrowseClick(); });
}

// This can run again after a language change; it rebuilds the language list, and clear() drops the
// current selection (index -1) until SettingsToControls picks one again.
void ProjectControls::InitSprache() {
    const Texts& t = texts_;
    for (QPushButton* b : {sbStartdateiBrowse, sbAusgabedateiBrowse, sbLeistenBrandmarkeBrowse})
        b->setText(Q(t.Text(TextId::Browse)));
    rbAusgabedateiExe->setText(Q(t.Text(TextId::OutputTypeExe)));
    rbAusgabedateiQbk->setText(Q(t.Text(TextId::OutputTypeQbk)));
    rbAusgabedateiHtml->setText(Q(t.Text(TextId::OutputTypeHtml)));
    cbSpracheAuswahlInAusgabedatei->setText(Q(t.Text(TextId::ShowLanguageMenu)));
    rbFensterStandard->setText(Q(t.Text(TextId::WindowsStandard)));
    rbFensterMaximiert->setText(Q(t.Text(TextId::MaximizedWindow)));
    cbFensterRahmen->setText(Q(t.Text(TextId::WithWindowBorder)));
    cbFensterBeenden->setText(Q(t.Text(TextId::ExtraCloseButton)));
    rbFensterSpezielleGroesse->setText(Q(t.Text(TextId::SpecialSize)));
    lblFensterBreite->setText(Q(t.Text(TextId::Width)));
    lblFensterHoehe->setText(Q(t.Text(TextId::Height)));
    cbFensterFixiert->setText(Q(t.Text(TextId::FixedBorder)));
    cbLeistenMenue->setText(Q(t.Text(TextId::ShowMenuBar)));
    cbLeistenNav->setText(Q(t.Text(TextId::ShowNavBar)));
    cbLeistenStat->setText(Q(t.Text(TextId::ShowStatusBar)));
    cbEinschraenkungenKopieren->setText(Q(t.Text(TextId::DisableCopy)));
    cbEinschraenkungenSuchen->setText(Q(t.Text(TextId::DisableSearch)));
    cbEinschraenkungenDrucken->setText(Q(t.Text(TextId::DisablePrint)));
    cbEinschraenkungenExterneLinks->setText(Q(t.Text(TextId::DisableExternalLinks)));
    cbEinschraenkungenBildSpeichernUnter->setText(Q(t.Text(TextId::DisableSaveImage)));
    cbEinschraenkungenPrintScreenKey->setText(Q(t.Text(TextId::DisablePrintScreen)));
    cbPasswortStart->setText(Q(t.Text(TextId::StartPassword)));
    cbVolltextsucheAktivieren->setText(Q(t.Text(TextId::Activate)));
    lblVolltextsucheErgebnisframe->setText(Q(t.Text(TextId::TargetFrame) + ":"));

    const QPixmap strip = FlagStrip();
    cbSpracheAuswahl->clear();
    // The language names come one per line, and the i-th line takes the i-th 25-pixel tile of the
    // strip.
    const std::vector<std::string> languages = SplitLines(t.Text(TextId::OutputLanguages));
    for (int i = 0; i < int(languages.size()); ++i) {
        QIcon flag;
        // With twelve tiles the strip is 300 pixels wide, so a thirteenth language (i = 12) would
        // need 325 and gets no icon.
        if (!strip.isNull() && strip.width() >= 25 * (i + 1))
            flag = QIcon(strip.copy(25 * i, 0, 25, strip.height()));
        cbSpracheAuswahl->addItem(flag, Q(languages[i]));
    }
}

// Order matters here: the paths and output type are set before the extension rule runs, and each
// enable rule runs only after the boxes it reads have been set.
void ProjectControls::SettingsToControls(const ProjectSettings& s) {
    ShowPath(edStartdatei, Trim(s.StartFile));
    ShowPath(edAusgabedatei, Trim(s.OutputFile));
    ShowPath(edLeistenBrandmarke, Trim(s.BrandMarkFile));
    switch (OutputKindOf(s.OutputType.str())) {
        case OutputKind::Exe:
            rbAusgabedateiExe->setChecked(true);
            break;
        case OutputKind::WebBook:
            rbAusgabedateiHtml->setChecked(true);
            break;
        case OutputKind::Container:
            rbAusgabedateiQbk->setChecked(true);
            break;
    }
    // Because setChecked emits no clicked signal, the rule is run here; it may rewrite the loaded
    // output path to carry the extension of the loaded type.
    rbAusgabedateiExeClick();
    // The callback is empty unless the window assigns one.
    if (onShowBrandMark) onShowBrandMark(Trim(s.BrandMarkFile));

    // Any value other than "0", "1" or "2" leaves whichever window-mode radio was checked before,
    // which is standard after construction.
    if (s.WindowMode == "0") rbFensterStandard->setChecked(true);
    if (s.WindowMode == "1") rbFensterMaximiert->setChecked(true);
    if (s.WindowMode == "2") rbFensterSpezielleGroesse->setChecked(true);
    cbFensterRahmen->setChecked(IsOn(s, Switch::WindowBorder));
    cbFensterBeenden->setChecked(IsOn(s, Switch::ExtraCloseButton));
    cbFensterFixiert->setChecked(IsOn(s, Switch::FixedBorder));
    cbLeistenMenue->setChecked(IsOn(s, Switch::MenuBar));
    cbLeistenNav->setChecked(IsOn(s, Switch::NavBar));
    cbLeistenStat->setChecked(IsOn(s, Switch::StatusBar));
    edFensterBreite->setText(Q(DecimalForDisplay(s.WindowWidth)));
    edFensterHoehe->setText(Q(DecimalForDisplay(s.WindowHeight)));
    // These are called explicitly because a box that was already in the loaded state emits no
    // toggled signal.
    cbLeistenMenueClick();
    FensterFunktionenUpdate();
    cbLeistenNavClick();

    cbEinschraenkungenKopieren->setChecked(IsOn(s, Switch::NoCopy));
    cbEinschraenkungenSuchen->setChecked(IsOn(s, Switch::NoSearch));
    cbEinschraenkungenDrucken->setChecked(IsOn(s, Switch::NoPrint));
    cbEinschraenkungenExterneLinks->setChecked(IsOn(s, Switch::NoExternalLinks));
    cbEinschraenkungenBildSpeichernUnter->setChecked(IsOn(s, Switch::NoSaveImage));
    cbEinschraenkungenPrintScreenKey->setChecked(IsOn(s, Switch::NoPrintScreen));
    cbPasswortStart->setChecked(IsOn(s, Switch::StartPassword));
    edPasswortStart->setText(Q(Trim(s.StartPassword.str())));

    cbVolltextsucheAktivieren->setChecked(IsOn(s, Switch::FullTextSearch));
    cbVolltextsucheAktivierenClick();
    edVolltextsucheErgebnisframe->setText(Q(Trim(s.SearchTargetFrame.str())));

    const std::string language = Trim(s.OutputLanguage.str());
    // Only a string of digits is parsed: "3" selects the fourth entry if the list has one, while
    // an empty or non-numeric value gives -1 and keeps the current selection.
    const int index = AllDigits(language) ? std::stoi(language) : -1;
    if (index >= 0 && index < cbSpracheAuswahl->count()) cbSpracheAuswahl->setCurrentIndex(index);
    cbSpracheAuswahlInAusgabedatei->setChecked(IsOn(s, Switch::LanguageMenu));
}

void ProjectControls::ControlsToSettings(ProjectSettings& s) const {
    s.StartFile = StoredPath(edStartdatei);
    s.OutputFile = StoredPath(edAusgabedatei);
    // The type is taken from the checked radio button, so Qbk and any state with no output button
    // checked are both stored as Container.
    s.OutputType = StoredOutputType(ChosenOutputKind());
    // The wizard keeps a brand mark only for a shown navigation bar.
    if (kind_ == Kind::Options || edLeistenBrandmarke->isEnabled())
        s.BrandMarkFile = StoredPath(edLeistenBrandmarke);
    else
        s.BrandMarkFile.clear();
    // If neither maximised nor special size is checked, the mode is stored as standard ("0").
    s.WindowMode = rbFensterMaximiert->isChecked()          ? "1"
                   : rbFensterSpezielleGroesse->isChecked() ? "2"
                                                            : "0";
    SetOn(s, Switch::WindowBorder, cbFensterRahmen->isChecked());
    SetOn(s, Switch::ExtraCloseButton, cbFensterBeenden->isChecked());
    SetOn(s, Switch::FixedBorder, cbFensterFixiert->isChecked());
    // Width and height are stored exactly as typed, without trimming.
    s.WindowWidth = S(edFensterBreite);
    s.WindowHeight = S(edFensterHoehe);
    SetOn(s, Switch::MenuBar, cbLeistenMenue->isChecked());
    SetOn(s, Switch::NavBar, cbLeistenNav->isChecked());
    SetOn(s, Switch::StatusBar, cbLeistenStat->isChecked());
    SetOn(s, Switch::NoCopy, cbEinschraenkungenKopieren->isChecked());
    SetOn(s, Switch::NoSearch, cbEinschraenkungenSuchen->isChecked());
    SetOn(s, Switch::FullTextSearch, cbVolltextsucheAktivieren->isChecked());
    s.SearchTargetFrame = Trim(S(edVolltextsucheErgebnisframe));
    SetOn(s, Switch::NoPrint, cbEinschraenkungenDrucken->isChecked());
    SetOn(s, Switch::NoExternalLinks, cbEinschraenkungenExterneLinks->isChecked());
    // No control here sets this switch, so it is always written as off.
    SetOn(s, Switch::NoKeyCombinations, false);
    SetOn(s, Switch::NoSaveImage, cbEinschraenkungenBildSpeichernUnter->isChecked());
    SetOn(s, Switch::NoPrintScreen, cbEinschraenkungenPrintScreenKey->isChecked());
    SetOn(s, Switch::StartPassword, cbPasswortStart->isChecked());
    s.StartPassword = Trim(S(edPasswortStart));
    // An empty list has index -1, and max turns that into "0".
    s.OutputLanguage = std::to_string(std::max(0, cbSpracheAuswahl->currentIndex()));
    SetOn(s, Switch::LanguageMenu, cbSpracheAuswahlInAusgabedatei->isChecked());
}

// This builds the input for the editor's checks; unlike ControlsToSettings, it passes the password
// untrimmed and reports whether the brand mark is enabled.
EditorInput ProjectControls::Input() const {
    return {StoredPath(edStartdatei),         StoredPath(edAusgabedatei),
            edLeistenBrandmarke->isEnabled(), StoredPath(edLeistenBrandmarke),
            cbPasswortStart->isChecked(),     S(edPasswortStart)};
}

// Container is the fallback: it is returned when Qbk is checked and also when no output button is
// checked.
OutputKind ProjectControls::ChosenOutputKind() const {
    if (rbAusgabedateiExe->isChecked()) return OutputKind::Exe;
    if (rbAusgabedateiHtml->isChecked()) return OutputKind::WebBook;
    return OutputKind::Container;
}

// ---- enable rules ----

void ProjectControls::FensterFunktionenUpdate() {
    // WindowControlEnables works out the whole enable state from the three checked states, so this
    // method only applies its result.
    const WindowEnables on =
        WindowControlEnables(rbFensterMaximiert->isChecked(), cbFensterRahmen->isChecked(),
                             rbFensterSpezielleGroesse->isChecked());
    cbFensterRahmen->setEnabled(on.border);
    cbFensterBeenden->setEnabled(on.closeButton);
    for (QWidget* w : std::initializer_list<QWidget*>{
             lblFensterBreite, edFensterBreite, lblFensterHoehe, edFensterHoehe, cbFensterFixiert})
        w->setEnabled(on.size);
}

void ProjectControls::cbLeistenNavClick() {
    const bool on = cbLeistenNav->isChecked();
    edLeistenBrandmarke->setEnabled(on);
    sbLeistenBrandmarkeBrowse->setEnabled(on);
    // The extra widgets registered by the window follow the same rule as the named ones.
    for (QWidget* w : followNav) w->setEnabled(on);
}

void ProjectControls::cbLeistenMenueClick() {
    const bool on = cbLeistenMenue->isChecked();
    cbSpracheAuswahlInAusgabedatei->setEnabled(on);
    for (QWidget* w : followMenu) w->setEnabled(on);
}

void ProjectControls::cbVolltextsucheAktivierenClick() {
    const bool on = cbVolltextsucheAktivieren->isChecked();
    lblVolltextsucheErgebnisframe->setEnabled(on);
    edVolltextsucheErgebnisframe->setEnabled(on);
    for (QWidget* w : followSearch) w->setEnabled(on);
}

void ProjectControls::edPasswortStartChange() {
    // Filling the controls before the window shows must not tick the box.
    if (!owner_->isVisible()) return;
    // The box is ticked when the password has any character other than spaces, and unticked when
    // the password is cleared or holds only spaces.
    cbPasswortStart->setChecked(!Trim(S(edPasswortStart)).empty());
}

// ---- paths ----

ProjectControls::ShownPath& ProjectControls::Shown(const QLineEdit* edit) const {
    // Any edit other than the start or output edit maps to the brand mark; the members are
    // mutable, so this const method can hand out a writable reference.
    return edit == edStartdatei ? start_ : edit == edAusgabedatei ? output_ : brandMark_;
}

// Stores the path exactly as given, and shows the host form that FileSystem::DisplayPath produces
// from it.
void ProjectControls::ShowPath(QLineEdit* edit, const std::string& stored) {
    ShownPath& p = Shown(edit);
    p.stored = stored;
    p.shown = Q(fs_.DisplayPath(stored));
    edit->setText(p.shown);
}

std::string ProjectControls::StoredPath(const QLineEdit* edit) const {
    const ShownPath& p = Shown(edit);
    const QString typed = edit->text().trimmed();
    // While the edit still shows what ShowPath put there, with spaces ignored, the remembered
    // stored form is returned unchanged, whatever DisplayPath did to it for display.
    if (typed == p.shown.trimmed()) return p.stored;
    // A typed host path is stored as a chosen one is: in Windows form.
    const std::string path = typed.toStdString();
    // A typed "/home/a/book" goes through HostToWindows, any other typed text is returned as
    // typed, and an empty edit gives an empty path.
    return !path.empty() && path[0] == '/' ? HostToWindows(path) : path;
}

void ProjectControls::rbAusgabedateiExeClick() {
    // A path that has the type's extension already stays as it is stored.
    const std::string path = StoredPath(edAusgabedatei);
    const std::string wanted = WithOutputExtension(path, ChosenOutputKind());
    // The comparison is done on upper-case forms, so a difference in letter case alone never
    // rewrites the edit.
    if (UpperAscii(wanted) != UpperAscii(Trim(path))) ShowPath(edAusgabedatei, wanted);
}

// ---- browse handlers ----

void ProjectControls::sbStartdateiBrowseClick() {
    // The dialog starts at the current stored path and returns nothing if it is cancelled.
    const auto name = dialogs_.OpenFile(owner_, StartFileFilter(texts_), StoredPath(edStartdatei));
    // On cancel, or if the name is not a start page, nothing changes.
    if (!name || !IsStartPageName(*name)) return;
    ShowPath(edStartdatei, Trim(*name));
    // The wizard fills the output path when its page is left instead.
    if (kind_ == Kind::Options && Trim(S(edAusgabedatei)).empty()) {
        // The output path defaults to the start file without its extension, and the next call adds
        // the extension of the chosen type.
        ShowPath(edAusgabedatei, WithoutExtension(*name));
        rbAusgabedateiExeClick();
    }
}

void ProjectControls::sbAusgabedateiBrowseClick() {
    // The output need not exist yet, but its folder must: a name elsewhere is refused at once.
    const auto name = dialogs_.SaveFile(owner_, OutputFileFilter(texts_, ChosenOutputKind()),
                                        StoredPath(edAusgabedatei));
    if (!name) return;
    // Only the output file is filled in, so FailedOutputCheck judges just that path.
    EditorInput chosen;
    chosen.outputFile = Trim(*name);
    if (auto failed = FailedOutputCheck(chosen, fs_)) {
        // The title of the warning names the window it comes from.
        messages_.Show(
            texts_.Text(kind_ == Kind::Options ? TextId::ProjectOptions : TextId::ProjectWizard),
            texts_.Text(failed->textId), MessageIcon::Warning, MessageButtons::Ok);
        return;
    }
    ShowPath(edAusgabedatei, Trim(*name));
    rbAusgabedateiExeClick();
}

void ProjectControls::sbLeistenBrandmarkeBrowseClick() {
    const auto name =
        dialogs_.OpenFile(owner_, BrandMarkFilter(texts_), StoredPath(edLeistenBrandmarke));
    // On cancel, or if the name is not an image the brand mark accepts, the edit and the preview
    // are left as they are.
    if (!name || !IsBrandMarkImageName(*name)) return;
    ShowPath(edLeistenBrandmarke, Trim(*name));
    if (onShowBrandMark) onShowBrandMark(Trim(*name));
}

}  // namespace quobel
