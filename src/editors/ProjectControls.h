// The controls that the options dialog and the wizard share: the start and output file with
// their browse buttons and output type, the window, the bars and the brand mark, the
// restrictions, the start password, the full-text search and the reader's language. Both
// windows place the same widgets (same names, same rules); this class creates them, copies
// the settings in and out, keeps the enable rules and runs the browse handlers.
#pragma once
#include <QObject>
#include <functional>
#include <string>
#include <vector>

#include "editors/EditorRules.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace quobel {

class FileDialogs;
class FileSystem;
class Messages;
class Texts;
struct ProjectSettings;

class ProjectControls : public QObject {
    Q_OBJECT
  public:
    enum class Kind { Options, Wizard };
    // The widgets are created as children of owner; the window lays them out.
    ProjectControls(QWidget* owner, Kind kind, const Texts& texts, FileDialogs& dialogs,
                    FileSystem& fs, Messages& messages);

    void InitSprache();
    void SettingsToControls(const ProjectSettings& s);
    // Writes every field these controls own; FileTypes and OpenWithoutAsking are the
    // options dialog's own.
    void ControlsToSettings(ProjectSettings& s) const;
    EditorInput Input() const;
    // The output kind whose button is checked.
    OutputKind ChosenOutputKind() const;

    // Rules and handlers.
    void FensterFunktionenUpdate();
    void cbLeistenNavClick();
    void cbLeistenMenueClick();
    void cbVolltextsucheAktivierenClick();
    void edPasswortStartChange();
    void rbAusgabedateiExeClick();
    void sbStartdateiBrowseClick();
    void sbAusgabedateiBrowseClick();
    void sbLeistenBrandmarkeBrowseClick();

    // Widgets that follow a rule besides the named ones (explanations, the preview).
    std::vector<QWidget*> followNav, followMenu, followSearch;
    // Runs with the brand-mark path whenever the preview should show it (options only).
    std::function<void(const std::string&)> onShowBrandMark;

    QLineEdit* edStartdatei;
    QPushButton* sbStartdateiBrowse;
    QLineEdit* edAusgabedatei;
    QPushButton* sbAusgabedateiBrowse;
    QRadioButton* rbAusgabedateiExe;
    QRadioButton* rbAusgabedateiQbk;
    QRadioButton* rbAusgabedateiHtml;
    QComboBox* cbSpracheAuswahl;
    QCheckBox* cbSpracheAuswahlInAusgabedatei;
    QRadioButton* rbFensterStandard;
    QRadioButton* rbFensterMaximiert;
    QCheckBox* cbFensterRahmen;
    QCheckBox* cbFensterBeenden;
    QRadioButton* rbFensterSpezielleGroesse;
    QLabel* lblFensterBreite;
    QLineEdit* edFensterBreite;
    QLabel* lblFensterHoehe;
    QLineEdit* edFensterHoehe;
    QCheckBox* cbFensterFixiert;
    QCheckBox* cbLeistenMenue;
    QCheckBox* cbLeistenNav;
    QCheckBox* cbLeistenStat;
    QLineEdit* edLeistenBrandmarke;
    QPushButton* sbLeistenBrandmarkeBrowse;
    QCheckBox* cbEinschraenkungenKopieren;
    QCheckBox* cbEinschraenkungenSuchen;
    QCheckBox* cbEinschraenkungenDrucken;
    QCheckBox* cbEinschraenkungenExterneLinks;
    QCheckBox* cbEinschraenkungenBildSpeichernUnter;
    QCheckBox* cbEinschraenkungenPrintScreenKey;
    QCheckBox* cbPasswortStart;
    QLineEdit* edPasswortStart;
    QCheckBox* cbVolltextsucheAktivieren;
    QLabel* lblVolltextsucheErgebnisframe;
    QLineEdit* edVolltextsucheErgebnisframe;

    // A path as the project stores it: what was loaded or chosen while the edit still shows
    // it, else what the author typed (a host path in Windows form, like a chosen one).
    std::string StoredPath(const QLineEdit* edit) const;
    // Shows a stored path in the host's form and remembers the stored form.
    void ShowPath(QLineEdit* edit, const std::string& stored);

  private:
    struct ShownPath {
        std::string stored;
        QString shown;
    };
    ShownPath& Shown(const QLineEdit* edit) const;

    QWidget* owner_;
    Kind kind_;
    const Texts& texts_;
    FileDialogs& dialogs_;
    FileSystem& fs_;
    Messages& messages_;
    mutable ShownPath start_, output_, brandMark_;
};

}  // namespace quobel
