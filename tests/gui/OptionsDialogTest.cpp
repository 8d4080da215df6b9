// The project options dialog and its file-type tab, driven by clicks and keys: the checks
// of OK in their order, the enable rules, the output-type extension rule, the password tick,
// Enter, Escape and F1, the settings in and out, the brand-mark preview, the file-type list's
// edge cases, and the options command of the main window.
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QListWidget>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QToolButton>

#include "EditorSupport.h"
#include "GuiTestSupport.h"
#include "GuiTests.h"
#include "editors/FileTypeList.h"
#include "editors/ProjectControls.h"
#include "editors/TfrmDateityp.h"
#include "editors/TfrmProjektOptionen.h"
#include "html/HtmlView.h"
#include "model/ProjectFile.h"
#include "model/ProjectSettings.h"
#include "model/Texts.h"
#include "platform/Paths.h"

namespace quobel::test {

namespace {

// A new project whose start page and brand mark exist, and an open options dialog on it.
struct OptionsWorld {
    // Settings are reset to a new project's defaults before the files are written, so each test
    // starts from the same state. Writing out/.keep makes the out folder exist, which the rows
    // that store output paths under out/ depend on. start holds the page's path in the Windows
    // form that settings store.
    OptionsWorld() {
        ResetToNewProject(settings, world.services.programFolder, kEnglish);
        start = HostToWindows(world.Write("site/index.htm", "<p>start</p>"));
        world.Write("out/.keep", "");
        world.Write("program/qbkview", "reader");
        world.Write("program/HELP.QBK", "help");
    }
    // Tests change settings before calling Open, because the dialog is built from them here.
    // qFatal stops the whole run if the window never appears, since every later click needs it
    // shown.
    TfrmProjektOptionen& Open() {
        dialog = std::make_unique<TfrmProjektOptionen>(settings, world.services, texts);
        dialog->show();
        if (!QTest::qWaitForWindowExposed(dialog.get())) qFatal("options dialog not shown");
        return *dialog;
    }
    // Caption and text are joined with "|" in call order, so one QCOMPARE checks both, as in
    // "Project options|" followed by the warning text.
    QStringList MessageTexts() const {
        QStringList out;
        for (const MessageCall& c : world.messages.calls)
            out << QString::fromStdString(c.caption + "|" + c.text);
        return out;
    }
    // Members are built in declaration order, so world and settings exist before the constructor
    // body uses them. dialog is declared last, so it is destroyed first, before the settings,
    // services and texts it was built from.
    GuiWorld world;
    Texts texts{kEnglish};
    ProjectSettings settings;
    std::string start;
    std::unique_ptr<TfrmProjektOptionen> dialog;
};

// "WAV*,TXT" (ticked rows with a star) from the list.
QString Rows(QListWidget* list) {
    // Each item's text is trimmed before a star is added for a ticked box, so padded item texts
    // compare as bare extensions. An empty list gives an empty string.
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text().trimmed() +
                    (list->item(i)->checkState() == Qt::Checked ? "*" : "");
    return rows.join(",");
}

// Each entry is an unticked type with a leading "0" flag and a distinct name, so none of them
// merges as a duplicate. For example, ManyTypes(3) gives "0X0/0X1/0X2".
QString ManyTypes(int count) {
    QStringList entries;
    for (int i = 0; i < count; ++i) entries << QString("0X%1").arg(i);
    return entries.join("/");
}

}  // namespace

// QtTest runs each private slot as a test. A slot ending in _data supplies the rows for the slot
// of the same name without that suffix.
class OptionsDialogTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // Each row breaks the first check it tests and passes all the checks before it, so the
    // expected message shows the order of the checks. A single blank " " as the output or brand
    // mark counts as none, which differs from a path that names a missing file.
    void okChecks_data() {
        QTest::addColumn<QString>("startFile");  // "ok" = an existing page
        QTest::addColumn<QString>("outputFile");
        QTest::addColumn<bool>("navBarShown");
        QTest::addColumn<QString>("brandMark");  // "ok" = the program's own mark
        QTest::addColumn<bool>("passwordOn");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("tab");      // selected after a failed check
        QTest::addColumn<int>("message");  // 0 = every check passes
        // Start and output are both empty here, yet only message 40 appears. This shows that the
        // start-file check runs before the output check and that OK stops at the first failure.
        QTest::newRow("no start file") << ""
                                       << "" << true << "" << true << "" << 0 << 40;
        QTest::newRow("start file missing") << "gone.htm"
                                            << "" << true << "" << true << "" << 0 << 20;
        QTest::newRow("no output file") << "ok"
                                        << " " << true << "" << true << "" << 0 << 38;
        QTest::newRow("no brand mark") << "ok"
                                       << "o.exe" << true << " " << true << "" << 1 << 39;
        QTest::newRow("brand mark missing")
            << "ok"
            << "o.exe" << true << "gone.gif" << true << "" << 1 << 19;
        QTest::newRow("password ticked, only blanks")
            << "ok"
            << "o.exe" << true << "ok" << true << "   " << 2 << 35;
        // The bar is hidden here (NavBar "1"), so the missing brand mark file is not checked. The
        // password is off, so its empty text is also allowed.
        QTest::newRow("hidden bar needs no brand mark")
            << "ok"
            << "o.exe" << false << "gone.gif" << false << "" << 0 << 0;
        QTest::newRow("all present") << "ok"
                                     << "o.exe" << true << "ok" << true << "pw" << 0 << 0;
    }
    void okChecks() {
        QFETCH(QString, startFile);
        QFETCH(QString, outputFile);
        QFETCH(bool, navBarShown);
        QFETCH(QString, brandMark);
        QFETCH(bool, passwordOn);
        QFETCH(QString, password);
        QFETCH(int, tab);
        QFETCH(int, message);
        OptionsWorld o;
        ProjectSettings& s = o.settings;
        // "ok" picks the page OptionsWorld wrote. Any other text is stored as it is, so "gone.htm"
        // names a file that does not exist.
        s.StartFile = startFile == "ok" ? o.start : startFile.toStdString();
        // A non-empty name is placed under the existing out folder in Windows form. The
        // single-blank row is then overwritten on the next line so that a bare blank is stored.
        s.OutputFile = outputFile.isEmpty() ? "" : o.world.Win("out/" + outputFile.toStdString());
        if (outputFile == " ") s.OutputFile = " ";
        // The flag is the inverse of the column: "0" means the bar is shown and "1" means it is
        // hidden.
        s.NavBar = navBarShown ? "0" : "1";
        if (brandMark != "ok") s.BrandMarkFile = brandMark.toStdString();
        s.StartPasswordOn = passwordOn ? "1" : "0";
        s.StartPassword = password.toStdString();
        // This copy lets a failed OK be checked against the settings as they were before the
        // click, proving nothing was written.
        const ProjectSettings before = s;
        TfrmProjektOptionen& d = o.Open();
        // Starting on the last tab means the tab index checked after a failure must have been
        // chosen by the check itself.
        ClickTab(d.pcProjektOptionen, 3);  // the checks pick their own tab
        Click(d.sbOK);
        if (message == 0) {
            QVERIFY(o.world.messages.calls.empty());
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QVERIFY(!d.isVisible());
            QCOMPARE(s.BrandMarkFile, before.BrandMarkFile);  // stored even when unused
            return;
        }
        QCOMPARE(o.MessageTexts(),
                 QStringList{QString::fromStdString("Project options|" + o.texts.Text(message))});
        QCOMPARE(o.world.messages.calls[0].icon, MessageIcon::Warning);
        QCOMPARE(d.pcProjektOptionen->currentIndex(), tab);
        QVERIFY(d.isVisible());
        QVERIFY(d.isEnabled());
        // Composing both settings into project-file text compares every field at once, not just
        // the ones this row set.
        QCOMPARE(ComposeProjectFile(s), ComposeProjectFile(before));
    }

    // Values are loaded padded, zero-led and inverted. The test checks how the controls show them
    // and that OK writes them back trimmed. For example, " 750" becomes "750", "0480" becomes
    // "480", "01" selects index 1 and is written as "1", and " main " becomes "main".
    void settingsInAndOut() {
        OptionsWorld o;
        ProjectSettings& s = o.settings;
        s.StartFile = o.start;
        s.OutputFile = o.world.Win("out/book.qbk");
        s.OutputType = "1";
        s.OutputLanguage = "01";
        s.WindowWidth = " 750";
        s.WindowHeight = "0480";
        s.WindowMode = "1";
        s.WindowBorder = "1";
        s.CloseButton = "0";
        s.MenuBar = "1";
        s.NavBar = "1";
        s.NoCopy = "1";
        s.FullTextSearch = "0";
        s.SearchTargetFrame = " main ";
        s.StartPasswordOn = "1";
        s.StartPassword = "  secret";
        s.NoKeyCombinations = "1";
        s.EndPasswordOn = "1";
        s.EndPassword = "end";
        s.FileTypes = "1WAV/0TXT";
        s.OpenWithoutAsking = "1";
        TfrmProjektOptionen& d = o.Open();
        ProjectControls& c = d.Controls();
        QVERIFY(c.rbAusgabedateiQbk->isChecked());
        QCOMPARE(c.cbSpracheAuswahl->currentIndex(), 1);
        QCOMPARE(c.cbSpracheAuswahl->count(), 12);
        QCOMPARE(c.edFensterBreite->text(), QString("750"));
        QCOMPARE(c.edFensterHoehe->text(), QString("480"));
        QVERIFY(c.rbFensterMaximiert->isChecked());
        // Several boxes show the inverse of their flag. WindowBorder "1" leaves the border box
        // unticked, and MenuBar "1" and NavBar "1" leave their bar boxes unticked. CloseButton "0"
        // and FullTextSearch "0" show ticked.
        QVERIFY(!c.cbFensterRahmen->isChecked());
        // The close-button box is enabled here because the window is maximized without a border,
        // the same case the enable-rule rows expect.
        QVERIFY(c.cbFensterBeenden->isChecked() && c.cbFensterBeenden->isEnabled());
        QVERIFY(!c.cbLeistenMenue->isChecked() && !c.cbSpracheAuswahlInAusgabedatei->isEnabled());
        QVERIFY(!c.cbLeistenNav->isChecked() && !c.edLeistenBrandmarke->isEnabled());
        QVERIFY(c.cbEinschraenkungenKopieren->isChecked());
        QVERIFY(c.cbEinschraenkungenBildSpeichernUnter->isChecked());  // a new project's default
        QVERIFY(c.cbVolltextsucheAktivieren->isChecked() &&
                c.edVolltextsucheErgebnisframe->isEnabled());
        QCOMPARE(c.edPasswortStart->text(), QString("secret"));
        QVERIFY(c.cbPasswortStart->isChecked());
        QVERIFY(d.cbDateitypenOhneAbfrageStarten->isChecked());
        QCOMPARE(Rows(d.lvDateitypen), QString("WAV*,TXT"));

        // Return in a line edit presses OK, so the values read in are written straight back
        // unchanged.
        QTest::keyClick(c.edFensterBreite, Qt::Key_Return);  // OK without a change
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(s.WindowWidth.str(), std::string("750"));
        QCOMPARE(s.WindowHeight.str(), std::string("480"));
        QCOMPARE(s.OutputLanguage.str(), std::string("1"));
        QCOMPARE(s.SearchTargetFrame.str(), std::string("main"));
        QCOMPARE(s.StartPassword.str(), std::string("secret"));
        QCOMPARE(s.NoKeyCombinations.str(), std::string("0"));  // no control offers it
        QCOMPARE(s.EndPasswordOn.str(), std::string("1"));      // no editor touches it
        QCOMPARE(s.EndPassword.str(), std::string("end"));
        QCOMPARE(s.FileTypes, std::string("1WAV/0TXT"));
        // Every listed flag must keep its loaded value after the round trip. This includes
        // StatusBar and NoSaveImage, which this test never set and which come from the new
        // project's defaults.
        for (const auto& [field, value] :
             std::vector<std::pair<const Flag*, const char*>>{{&s.OutputType, "1"},
                                                              {&s.WindowMode, "1"},
                                                              {&s.WindowBorder, "1"},
                                                              {&s.CloseButton, "0"},
                                                              {&s.MenuBar, "1"},
                                                              {&s.NavBar, "1"},
                                                              {&s.StatusBar, "0"},
                                                              {&s.NoCopy, "1"},
                                                              {&s.NoSaveImage, "1"},
                                                              {&s.FullTextSearch, "0"},
                                                              {&s.StartPasswordOn, "1"},
                                                              {&s.OpenWithoutAsking, "1"}})
            QCOMPARE(field->str(), std::string(value));
    }

    // Each row gives object names clicked in order, then the names that must be enabled and
    // disabled afterwards. Together the rows show that the close-button box is enabled only when
    // the window is maximized without a border.
    void enableRules_data() {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("disabled");
        // A new project: special size, border, all bars, no full-text search.
        QTest::newRow("special size")
            << QStringList{}
            << QStringList{"edFensterBreite", "edFensterHoehe", "cbFensterFixiert",
                           "edLeistenBrandmarke", "cbSpracheAuswahlInAusgabedatei"}
            << QStringList{"cbFensterRahmen", "cbFensterBeenden", "edVolltextsucheErgebnisframe"};
        QTest::newRow("maximized with border")
            << QStringList{"rbFensterMaximiert"} << QStringList{"cbFensterRahmen"}
            << QStringList{"cbFensterBeenden", "edFensterBreite", "cbFensterFixiert"};
        QTest::newRow("maximized without border")
            << QStringList{"rbFensterMaximiert", "cbFensterRahmen"}
            << QStringList{"cbFensterRahmen", "cbFensterBeenden"} << QStringList{"edFensterHoehe"};
        QTest::newRow("standard size")
            << QStringList{"rbFensterStandard"} << QStringList{}
            << QStringList{"cbFensterRahmen", "cbFensterBeenden", "edFensterBreite"};
        // The bars start shown, so clicking nav and menu unticks them and disables the brand-mark
        // controls and the language choice. Search starts off, so its click enables the
        // result-frame controls.
        QTest::newRow("bars and search off and on")
            << QStringList{"cbLeistenNav", "cbLeistenMenue", "cbVolltextsucheAktivieren"}
            << QStringList{"edVolltextsucheErgebnisframe", "lblVolltextsucheErgebnisframe"}
            << QStringList{"edLeistenBrandmarke", "sbLeistenBrandmarkeBrowse", "bgBrandmarke",
                           "HTMLBrandmarkeVorschau", "cbSpracheAuswahlInAusgabedatei"};
    }
    // Widgets are found by object name. ClickTabOf first shows the page holding the widget so the
    // click reaches it. QVERIFY2 reports the failing widget's name.
    void enableRules() {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, disabled);
        OptionsWorld o;
        TfrmProjektOptionen& d = o.Open();
        for (const QString& name : clicks) {
            QWidget* w = Find<QWidget>(&d, qPrintable(name));
            ClickTabOf(d.pcProjektOptionen, w);
            Click(w);
        }
        for (const QString& name : enabled)
            QVERIFY2(Find<QWidget>(&d, qPrintable(name))->isEnabled(), qPrintable(name));
        for (const QString& name : disabled)
            QVERIFY2(!Find<QWidget>(&d, qPrintable(name))->isEnabled(), qPrintable(name));
    }

    // dialogs.choices is a queue of answers for the file dialogs, and each browse takes one.
    // dialogs.filters and dialogs.initialNames record what each dialog was opened with.
    void outputPathAndType() {
        OptionsWorld o;
        TfrmProjektOptionen& d = o.Open();
        ProjectControls& c = d.Controls();
        // A start page chosen while the output path is empty fills it, with the type's extension.
        o.world.dialogs.choices = {o.start};
        Click(c.sbStartdateiBrowse);
        QCOMPARE(c.edStartdatei->text().toStdString(), o.world.Host("site/index.htm"));
        // A new project's type is exe, so the empty output path takes the start page's folder and
        // name with ".exe" in place of ".htm".
        QCOMPARE(c.edAusgabedatei->text().toStdString(), o.world.Host("site/index.exe"));
        QCOMPARE(o.world.dialogs.filters.back(),
                 std::string("HTML-Files (*.htm; *.html)|*.HTM;*.HTML"));
        // Switching the type rewrites only the extension, and back.
        Click(c.rbAusgabedateiQbk);
        QCOMPARE(c.edAusgabedatei->text().toStdString(), o.world.Host("site/index.qbk"));
        Click(c.rbAusgabedateiExe);
        QCOMPARE(c.edAusgabedatei->text().toStdString(), o.world.Host("site/index.exe"));
        // A second start page leaves a filled output path alone; a non-page is dropped.
        const std::string other = HostToWindows(o.world.Write("site/other.HTML", "<p>"));
        // Two answers are queued for two clicks. other.HTML is taken because its extension matches
        // in any case. notes.txt is dropped, so the start page stays other.HTML.
        o.world.dialogs.choices = {other, o.world.Win("site/notes.txt")};
        Click(c.sbStartdateiBrowse);
        Click(c.sbStartdateiBrowse);
        QCOMPARE(c.edStartdatei->text().toStdString(), o.world.Host("site/other.HTML"));
        QCOMPARE(c.edAusgabedatei->text().toStdString(), o.world.Host("site/index.exe"));
        // The output browse starts from the path and gets the type's extension.
        Click(c.rbAusgabedateiQbk);
        // Only the last extension is replaced. Choosing book.v1.exe while the type is container
        // gives book.v1.qbk, not book.qbk.
        o.world.dialogs.choices = {o.world.Win("out/book.v1.exe")};
        Click(c.sbAusgabedateiBrowse);
        QCOMPARE(o.world.dialogs.filters.back(), std::string("Qbk-Files (*.qbk)|*.qbk"));
        // The browse opens at the edit's current path, in Windows form.
        QCOMPARE(o.world.dialogs.initialNames.back(), o.world.Win("site/index.qbk"));
        QCOMPARE(c.edAusgabedatei->text().toStdString(), o.world.Host("out/book.v1.qbk"));
        // The web book: its button gives .html, and the browse offers HTML files.
        Click(Find<QRadioButton>(&d, "rbAusgabedateiHtml"));
        QCOMPARE(c.edAusgabedatei->text().toStdString(), o.world.Host("out/book.v1.html"));
        o.world.dialogs.choices = {o.world.Win("out/web.htm")};
        Click(c.sbAusgabedateiBrowse);
        QCOMPARE(o.world.dialogs.filters.back(), std::string("HTML-Files (*.html)|*.html"));
        QCOMPARE(o.world.dialogs.initialNames.back(), o.world.Win("out/book.v1.html"));
        QCOMPARE(c.edAusgabedatei->text().toStdString(), o.world.Host("out/web.html"));
        Click(d.sbOK);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // The edit shows the host path, but the stored value is the Windows form of the same file.
        QCOMPARE(o.settings.OutputFile, o.world.Win("out/web.html"));
    }

    // The path edits take typed and pasted paths (a click into one opens no file dialog), and
    // OK checks a typed path as it checks a chosen one, on the path's tab.
    void typedPaths_data() {
        // Each row names the edit, a path typed or pasted into it, the expected message id (0 when
        // OK accepts) and the tab expected afterwards. Start and output paths lead to tab 0 and
        // brand mark paths to tab 1.
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("path");  // below the world's folder, as the host names it
        QTest::addColumn<bool>("paste");
        QTest::addColumn<int>("message");  // 0 = OK takes it
        QTest::addColumn<int>("tab");
        QTest::newRow("start page typed") << "edStartdatei"
                                          << "site/other.htm" << false << 0 << 0;
        QTest::newRow("start page pasted") << "edStartdatei"
                                           << "site/other.htm" << true << 0 << 0;
        QTest::newRow("missing start page") << "edStartdatei"
                                            << "site/gone.htm" << false << 20 << 0;
        QTest::newRow("start file not a page") << "edStartdatei"
                                               << "site/notes.txt" << true << 253 << 0;
        QTest::newRow("output in an existing folder") << "edAusgabedatei"
                                                      << "out/typed.exe" << false << 0 << 0;
        QTest::newRow("output in a missing folder") << "edAusgabedatei"
                                                    << "nofolder/book.exe" << true << 252 << 0;
        QTest::newRow("brand mark pasted") << "edLeistenBrandmarke"
                                           << "marks/m.gif" << true << 0 << 1;
        QTest::newRow("missing brand mark") << "edLeistenBrandmarke"
                                            << "marks/gone.gif" << false << 19 << 1;
        QTest::newRow("brand mark not an image") << "edLeistenBrandmarke"
                                                 << "site/notes.txt" << false << 254 << 1;
    }
    void typedPaths() {
        QFETCH(QString, edit);
        QFETCH(QString, path);
        QFETCH(bool, paste);
        QFETCH(int, message);
        QFETCH(int, tab);
        OptionsWorld o;
        // These files let some rows name paths that exist. marks/m.gif begins with the GIF
        // signature, and notes.txt is the non-page and non-image case.
        o.world.Write("site/other.htm", "<p>");
        o.world.Write("site/notes.txt", "notes");
        o.world.Write("marks/m.gif", "GIF89a");
        o.settings.StartFile = o.start;
        o.settings.OutputFile = o.world.Win("out/o.exe");
        o.settings.BrandMarkFile = o.world.Win("marks/m.gif");
        const ProjectSettings before = o.settings;
        TfrmProjektOptionen& d = o.Open();
        auto* e = Find<QLineEdit>(&d, qPrintable(edit));
        ClickTabOf(d.pcProjektOptionen, e);
        // Clicking into the edit checks that a plain click opens no file dialog. Ctrl+A then
        // selects the old text so the typed or pasted text replaces it.
        QTest::mouseClick(e, Qt::LeftButton);
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        const QString typed = QString::fromStdString(o.world.Host(path.toStdString()));
        if (paste) {
            QApplication::clipboard()->setText(typed);
            QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(e, typed);
        }
        // The short wait gives any queued file dialog time to appear before the record of opened
        // dialogs is checked.
        QTest::qWait(50);
        QVERIFY(o.world.dialogs.filters.empty());  // no file dialog came up
        QVERIFY(e->hasFocus());
        QCOMPARE(e->text(), typed);
        // The failed check must move back to the path's own tab, so the dialog first moves away to
        // the last tab.
        ClickTab(d.pcProjektOptionen, 3);
        Click(d.sbOK);
        if (message == 0) {
            QVERIFY(o.world.messages.calls.empty());
            QCOMPARE(d.result(), int(QDialog::Accepted));
            // A path accepted by OK is stored in Windows form, and each edit is compared with its
            // own field.
            const std::string stored = o.world.Win(path.toStdString());
            QCOMPARE(edit == "edStartdatei"     ? o.settings.StartFile
                     : edit == "edAusgabedatei" ? o.settings.OutputFile
                                                : o.settings.BrandMarkFile,
                     stored);
            return;
        }
        QCOMPARE(o.MessageTexts(),
                 QStringList{QString::fromStdString("Project options|" + o.texts.Text(message))});
        QCOMPARE(d.pcProjektOptionen->currentIndex(), tab);
        QVERIFY(d.isVisible());
        QCOMPARE(ComposeProjectFile(o.settings), ComposeProjectFile(before));
    }

    // Tab walks through the path edits from the dialog's starting focus without a file dialog.
    void tabbingOpensNoDialog() {
        // Twelve Tab presses are enough to pass both path edits. The short waits let each focus
        // change settle before the focused widget's name is recorded.
        OptionsWorld o;
        TfrmProjektOptionen& d = o.Open();
        QSet<QString> visited;
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::qWait(10);
            visited << QApplication::focusWidget()->objectName();
        }
        QVERIFY(visited.contains("edStartdatei"));
        QVERIFY(visited.contains("edAusgabedatei"));
        QVERIFY(o.world.dialogs.filters.empty());
        // The dialog staying the active window shows that no other window opened while tabbing.
        QVERIFY(d.isActiveWindow());
    }

    // The output browse refuses a name whose folder does not exist, at once; the path stays.
    void outputBrowseRefusesMissingFolder() {
        // The refusal happens inside the browse, before OK. After the message list is cleared, OK
        // still passes because the edit kept out/o.exe.
        OptionsWorld o;
        o.settings.StartFile = o.start;
        o.settings.OutputFile = o.world.Win("out/o.exe");
        TfrmProjektOptionen& d = o.Open();
        ProjectControls& c = d.Controls();
        o.world.dialogs.choices = {o.world.Win("nofolder/book.exe")};
        Click(c.sbAusgabedateiBrowse);
        QCOMPARE(o.MessageTexts(),
                 QStringList{"Project options|The folder of this output file doesn't exist.\n"
                             "Please choose a file in an existing folder."});
        QCOMPARE(o.world.messages.calls[0].icon, MessageIcon::Warning);
        QCOMPARE(c.edAusgabedatei->text().toStdString(), o.world.Host("out/o.exe"));
        o.world.messages.calls.clear();
        Click(d.sbOK);
        QVERIFY(o.world.messages.calls.empty());
        QCOMPARE(o.settings.OutputFile, o.world.Win("out/o.exe"));
    }

    // The path edits show host paths; a path the author leaves alone is stored as it was
    // (here in capitals, which the host's names are not), a changed one as chosen.
    void hostPathsShownStoredFormsKept() {
        // The stored paths are written in capitals so that a path left untouched can be told apart
        // from one rewritten from the host's lower-case names.
        OptionsWorld o;
        o.world.Write("marks/m.gif", "GIF89a");
        const std::string start = o.world.Win("SITE/INDEX.HTM");
        const std::string output = o.world.Win("OUT/BOOK.EXE");
        const std::string mark = o.world.Win("MARKS/M.GIF");
        o.settings.StartFile = start;
        o.settings.OutputFile = output;
        o.settings.OutputType = "0";
        o.settings.BrandMarkFile = mark;
        TfrmProjektOptionen& d = o.Open();
        ProjectControls& c = d.Controls();
        QCOMPARE(c.edStartdatei->text().toStdString(), o.world.Host("site/index.htm"));
        // The expected texts show the host's spelling for names that exist. The output file itself
        // was never written, so only its folder takes the host spelling and BOOK.EXE keeps its
        // stored capitals.
        QCOMPARE(c.edAusgabedatei->text().toStdString(), o.world.Host("out/BOOK.EXE"));
        QCOMPARE(c.edLeistenBrandmarke->text().toStdString(), o.world.Host("marks/m.gif"));
        for (QLineEdit* e : {c.edStartdatei, c.edAusgabedatei, c.edLeistenBrandmarke})
            QVERIFY2(!e->text().contains('\\') && !e->text().contains(':'), qPrintable(e->text()));
        Click(d.sbOK);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(o.settings.StartFile, start);
        QCOMPARE(o.settings.OutputFile, output);
        QCOMPARE(o.settings.BrandMarkFile, mark);
    }

    // The stored type checks its button and sets the path's extension; a click on another
    // button changes both, and OK stores the type. A type that no button names loads as a
    // container, as older versions read it.
    void outputTypeInAndOut_data() {
        // Each row gives the stored type, an optional button to click after loading, the button
        // expected to be checked, the type OK writes and the expected output file name under out/.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("click");  // the button clicked after loading, or none
        QTest::addColumn<QString>("checked");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("outputName");
        const QString exe = "rbAusgabedateiExe", qbk = "rbAusgabedateiQbk",
                      html = "rbAusgabedateiHtml";
        QTest::newRow("exe") << "0"
                             << "" << exe << "0"
                             << "book.exe";
        QTest::newRow("container") << "1"
                                   << "" << qbk << "1"
                                   << "book.qbk";
        QTest::newRow("web book") << "2"
                                  << "" << html << "2"
                                  << "book.html";
        // Type 7 matches no button, so it loads as container, shows .qbk and is written back as
        // "1".
        QTest::newRow("unknown type 7") << "7"
                                        << "" << qbk << "1"
                                        << "book.qbk";
        QTest::newRow("exe, web book clicked") << "0" << html << html << "2"
                                               << "book.html";
        QTest::newRow("web book, exe clicked") << "2" << exe << exe << "0"
                                               << "book.exe";
        QTest::newRow("web book, container clicked") << "2" << qbk << qbk << "1"
                                                     << "book.qbk";
    }
    // The stored path always ends in .exe, so the extension shown after loading comes from the
    // type alone. For example, stored "2" shows out/book.html.
    void outputTypeInAndOut() {
        QFETCH(QString, stored);
        QFETCH(QString, click);
        QFETCH(QString, checked);
        QFETCH(QString, written);
        QFETCH(QString, outputName);
        OptionsWorld o;
        ProjectSettings& s = o.settings;
        s.StartFile = o.start;
        s.OutputFile = o.world.Win("out/book.exe");
        s.OutputType = stored.toStdString();
        TfrmProjektOptionen& d = o.Open();
        if (!click.isEmpty()) Click(Find<QRadioButton>(&d, qPrintable(click)));
        // Exactly one button may be checked: each is compared with whether its name is the
        // expected one.
        for (const char* name : {"rbAusgabedateiExe", "rbAusgabedateiQbk", "rbAusgabedateiHtml"})
            QCOMPARE(Find<QRadioButton>(&d, name)->isChecked(), checked == name);
        const std::string output = o.world.Win("out/" + outputName.toStdString());
        QCOMPARE(Find<QLineEdit>(&d, "edAusgabedatei")->text().toStdString(),
                 o.world.Host("out/" + outputName.toStdString()));
        Click(d.sbOK);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(QString::fromStdString(s.OutputType.str()), written);
        QCOMPARE(s.OutputFile, output);
    }

    // The output path and the three types lie whole one below the other in their group, and
    // the tab has room for all its groups, in both languages.
    void outputTypeLayout_data() {
        // The German caption gives a second, longer text that the layout must also fit.
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("caption");
        QTest::newRow("English") << int(kEnglish) << "web page for any browser (.html)";
        QTest::newRow("German") << int(kGerman) << "Webseite für jeden Browser (.html)";
    }
    // The dialog is built here instead of through Open so it can take its own Texts in the row's
    // language. An empty QString from FirstCrampedWidget is the passing result for each group.
    void outputTypeLayout() {
        QFETCH(int, language);
        QFETCH(QString, caption);
        OptionsWorld o;
        const Texts texts(language);
        TfrmProjektOptionen d(o.settings, o.world.services, texts);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(Find<QRadioButton>(&d, "rbAusgabedateiHtml")->text(), caption);
        QCOMPARE(FirstCrampedWidget(Find<QWidget>(&d, "gbKompilieren"),
                                    {"edAusgabedatei", "rbAusgabedateiExe", "rbAusgabedateiQbk",
                                     "rbAusgabedateiHtml"}),
                 QString());
        QCOMPARE(FirstCrampedWidget(Find<QWidget>(&d, "tsStartAusgabedatei"),
                                    {"gbStartdatei", "gbKompilieren", "gbSprache"}),
                 QString());
    }

    // A non-empty password ticks the box, and deleting it back to nothing unticks it. Text made
    // only of blanks never ticks it. Ticking by hand keeps the blanks, so OK then stops with the
    // password warning.
    void passwordTick() {
        OptionsWorld o;
        o.settings.StartFile = o.start;
        o.settings.OutputFile = o.world.Win("out/o.exe");
        TfrmProjektOptionen& d = o.Open();
        ProjectControls& c = d.Controls();
        ClickTab(d.pcProjektOptionen, 2);
        QVERIFY(!c.cbPasswortStart->isChecked());
        QTest::mouseClick(c.edPasswortStart, Qt::LeftButton);
        QTest::keyClicks(c.edPasswortStart, "ab");
        QVERIFY(c.cbPasswortStart->isChecked());
        QCOMPARE(c.edPasswortStart->displayText(), QString("**"));  // one "*" per character
        QTest::keyClick(c.edPasswortStart, Qt::Key_Backspace);
        QTest::keyClick(c.edPasswortStart, Qt::Key_Backspace);
        QVERIFY(!c.cbPasswortStart->isChecked());
        QTest::keyClicks(c.edPasswortStart, "   ");
        QVERIFY(!c.cbPasswortStart->isChecked());
        Click(c.cbPasswortStart);  // ticking by hand leaves the edit alone
        QCOMPARE(c.edPasswortStart->text(), QString("   "));
        // Enter from the keypad presses OK just as Return does. The failed check leaves the dialog
        // open and StartPasswordOn unchanged.
        QTest::keyClick(c.edPasswortStart, Qt::Key_Enter);
        QCOMPARE(o.MessageTexts(),
                 QStringList{"Project options|Please enter a start password first!"});
        QVERIFY(d.isVisible());
        QCOMPARE(o.settings.StartPasswordOn.str(), std::string("0"));
    }

    void keys() {
        {  // Escape cancels: nothing stored.
            // The status-bar box is ticked before Escape, so the unchanged setting proves that a
            // cancel writes nothing.
            OptionsWorld o;
            TfrmProjektOptionen& d = o.Open();
            ClickTab(d.pcProjektOptionen, 1);
            Click(d.Controls().cbLeistenStat);
            QTest::keyClick(d.Controls().cbLeistenStat, Qt::Key_Escape);
            QCOMPARE(d.result(), int(QDialog::Rejected));
            QVERIFY(!d.isVisible());
            QCOMPARE(o.settings.StatusBar.str(), std::string("0"));
        }
        {  // F1 opens the help at the active tab's anchor.
            // F1 launches exactly one program. Its argument ends in the file-type tab's help
            // anchor because that tab is active. The dialog stays open.
            OptionsWorld o;
            TfrmProjektOptionen& d = o.Open();
            ClickTab(d.pcProjektOptionen, 3);
            QTest::keyClick(d.lvDateitypen, Qt::Key_F1);
            QCOMPARE(int(o.world.shell.programs.size()), 1);
            QVERIFY2(QString::fromStdString(o.world.shell.programs[0].second)
                         .endsWith("!1|2|3|20#laschedateitypen"),
                     o.world.shell.programs[0].second.c_str());
            QVERIFY(d.isVisible());
        }
    }

    // Ctrl+Tab turns the tabs also from OK, where the dialog starts; Tab reaches the tab bar
    // before the page's controls.
    void keyboardTabs() {
        // Focus starts on OK. Ctrl+Tab moves from tab 0 to 1 while OK keeps the focus.
        OptionsWorld o;
        TfrmProjektOptionen& d = o.Open();
        QVERIFY(d.sbOK->hasFocus());
        QTest::keyClick(d.sbOK, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(d.pcProjektOptionen->currentIndex(), 1);
        QVERIFY(d.sbOK->hasFocus());
        // From tab 1, two backward steps go to tab 0 and then wrap to tab 3. One forward step from
        // tab 3 wraps to tab 0.
        QTest::keyClick(d.sbOK, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(d.sbOK, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(d.pcProjektOptionen->currentIndex(), 3);  // round from the first to the last
        QTest::keyClick(d.sbOK, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(d.pcProjektOptionen->currentIndex(), 0);
        // Past the buttons (Cancel may follow OK), the chain starts again at the tab bar.
        QStringList order;
        // The first four focus stops are collected. While nothing has been collected, the buttons
        // are skipped, since the chain starts at OK and Cancel may come next.
        while (order.size() < 4) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* f = QApplication::focusWidget();
            if (order.isEmpty() && (f == d.sbOK || f == d.sbAbbruch)) continue;
            order << (f == d.pcProjektOptionen->tabBar() ? QString("tab bar") : f->objectName());
        }
        QCOMPARE(order,
                 (QStringList{"tab bar", "edStartdatei", "sbStartdateiBrowse", "edAusgabedatei"}));
        QVERIFY(o.world.dialogs.filters.empty());
    }

    // A plain 40 by 25 image is saved so that the preview's sizes and the generated HTML can be
    // checked against known numbers.
    void brandMarkPreview() {
        OptionsWorld o;
        QImage mark(40, 25, QImage::Format_RGB32);
        mark.fill(Qt::blue);
        const std::string path = o.world.Win("marks/mark.bmp");
        // Writing marks/.keep creates the marks folder first, because QImage::save does not create
        // missing folders.
        o.world.Write("marks/.keep", "");
        QVERIFY(mark.save(QString::fromStdString(o.world.dir.path() + "/marks/mark.bmp")));
        TfrmProjektOptionen& d = o.Open();
        QCOMPARE(d.HTMLBrandmarkeVorschau->size(), QSize(40, 25));
        // The panel is 4 pixels larger than the preview in each direction, giving 44 by 29 around
        // 40 by 25.
        QCOMPARE(d.pnlBrandmarkeVorschau->size(), QSize(44, 29));
        o.world.dialogs.choices = {path};
        ClickTab(d.pcProjektOptionen, 1);
        Click(d.Controls().sbLeistenBrandmarkeBrowse);
        // The preview page holds the stored path and the image's pixel size, with WIDTH=40 and
        // HEIGHT=25 taken from the file.
        QCOMPARE(d.memHtml, "<HTML><BODY><IMG SRC=\"" + path +
                                "\" BORDER=0 WIDTH=40 HEIGHT=25></BODY></HTML>");
        // WaitFor polls until the view is idle and the picture has loaded at its natural width of
        // 40. Before the load, naturalWidth reads 0.
        QVERIFY(WaitFor([&] {
            return d.HTMLBrandmarkeVorschau->Idle() &&
                   RunJs(*d.HTMLBrandmarkeVorschau,
                         "document.images.length ? document.images[0].naturalWidth : 0")
                           .toInt() == 40;
        }));
        // A left edge of 0 shows the page puts no offset before the picture.
        QCOMPARE(RunJs(*d.HTMLBrandmarkeVorschau, "document.images[0].getBoundingClientRect().left")
                     .toInt(),
                 0);
        // A click on the picture chooses another one; a file of another type is dropped.
        o.world.dialogs.choices = {o.world.Win("marks/notes.txt")};
        // The click lands at the middle of the 40 by 25 picture, and the page then starts a
        // browse. The wait ends when its queued choice has been taken.
        QTest::mouseClick(d.HTMLBrandmarkeVorschau->FocusTarget(), Qt::LeftButton, {},
                          QPoint(20, 12));
        QVERIFY(WaitFor([&] { return o.world.dialogs.choices.empty(); }));
        QCOMPARE(o.world.dialogs.initialNames.back(), path);
        // notes.txt is not an image, so it is dropped and the edit keeps mark.bmp.
        QCOMPARE(d.Controls().edLeistenBrandmarke->text().toStdString(),
                 o.world.Host("marks/mark.bmp"));
    }

    void germanCaptions() {
        OptionsWorld o;
        const Texts german(kGerman);
        // The captions are read before the dialog is shown. It is shown only for the OK click,
        // which fails on the empty start file with the German caption and text.
        TfrmProjektOptionen d(o.settings, o.world.services, german);
        QCOMPARE(d.windowTitle(), QString::fromStdString(german.Text(TextId::ProjectOptions)));
        QCOMPARE(d.pcProjektOptionen->tabText(1),
                 QString::fromStdString(german.Text(TextId::Window)));
        QCOMPARE(d.Controls().cbSpracheAuswahl->itemText(4), QString::fromUtf8("Französisch"));
        QCOMPARE(d.gbStartdatei->title(),
                 QString::fromStdString(german.Text(TextId::StartFile) + " :"));
        QCOMPARE(d.sbDateitypenHinzufuegen->text(),
                 QString::fromStdString(german.Text(TextId::Add)));
        d.show();
        Click(d.sbOK);
        QCOMPARE(o.MessageTexts(),
                 QStringList{QString::fromStdString(german.Text(TextId::ProjectOptions) + "|" +
                                                    german.Text(TextId::StartFileFirst))});
    }

    // The file-type list: each row is a starting list, what the author does, and the outcome.
    // Steps: "type TEXT" and "paste TEXT" into a new entry (then OK when it can be pressed,
    // else Cancel), "remove N", "untick N".
    void fileTypes_data() {
        // Each row gives the stored list, the steps, the rows shown (or "-" to skip that check),
        // the list written by OK and whether the 40-entry limit message appears.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("limitMessage");
        // TXT is listed twice, the second time ticked. The list shows it once and OK writes it
        // once, with the later tick.
        QTest::newRow("twice listed: the later tick wins")
            << "1WAV/0TXT/1TXT" << QStringList{} << "WAV*,TXT*"
            << "1WAV/1TXT" << false;
        QTest::newRow("empty entries give no rows") << "/1WAV//0TXT/" << QStringList{} << "WAV*,TXT"
                                                    << "1WAV/0TXT" << false;
        // The dot and the space are dropped and the rest is upper-cased, so "m.p 3" becomes MP3. A
        // new entry is ticked.
        QTest::newRow("forbidden characters typed") << "" << QStringList{"type m.p 3"} << "MP3*"
                                                    << "1MP3" << false;
        // Only five characters are accepted, so "abcdef" gives ABCDE.
        QTest::newRow("a sixth character is refused")
            << "0WAV" << QStringList{"type abcdef"} << "WAV,ABCDE*"
            << "0WAV/1ABCDE" << false;
        QTest::newRow("pasted text is cleaned") << "" << QStringList{"paste a|b/c"} << "ABC*"
                                                << "1ABC" << false;
        QTest::newRow("pasted forbidden characters only: OK stays off")
            << "0WAV" << QStringList{"paste ./*?"} << "WAV"
            << "0WAV" << false;
        QTest::newRow("adding a listed type ticks its row")
            << "1WAV/0MID" << QStringList{"type mid"} << "WAV*,MID*"
            << "1WAV/1MID" << false;
        QTest::newRow("removing the last row leaves the empty list")
            << "1WAV" << QStringList{"remove 0"} << ""
            << "" << false;
        QTest::newRow("remove and untick")
            << "1WAV/1MID/0TXT" << QStringList{"remove 1", "untick 0"} << "WAV,TXT"
            << "0WAV/0TXT" << false;
        // Thirty-nine rows plus one make forty, which is still allowed. At forty or more, the Add
        // button shows the limit message instead of the entry dialog.
        QTest::newRow("39 rows take one more")
            << ManyTypes(39) << QStringList{"type new"} << "-" << ManyTypes(39) + "/1NEW" << false;
        QTest::newRow("40 rows: the limit, no entry dialog")
            << ManyTypes(40) << QStringList{"type new"} << "-" << ManyTypes(40) << true;
        QTest::newRow("more than 40 loaded are all shown")
            << ManyTypes(45) << QStringList{"type new"} << "-" << ManyTypes(45) << true;
    }
    void fileTypes() {
        QFETCH(QString, stored);
        QFETCH(QStringList, steps);
        QFETCH(QString, rows);
        QFETCH(QString, written);
        QFETCH(bool, limitMessage);
        OptionsWorld o;
        o.settings.StartFile = o.start;
        o.settings.OutputFile = o.world.Win("out/o.exe");
        o.settings.FileTypes = stored.toStdString();
        TfrmProjektOptionen& d = o.Open();
        ClickTab(d.pcProjektOptionen, 3);
        // The row count equals what ParseFileTypes makes of the stored text, so duplicates and
        // empty entries are merged or skipped when the list loads.
        QCOMPARE(d.lvDateitypen->count(), int(ParseFileTypes(stored.toStdString()).size()));
        bool entryOpened = false;
        for (const QString& step : steps) {
            // The verb is the first word. The argument is everything after the first space, so
            // "type m.p 3" keeps its inner space.
            const QString verb = step.section(' ', 0, 0);
            const QString arg = step.section(' ', 1);
            if (verb == "type" || verb == "paste") {
                // The handler is set up before the click, since the entry dialog is modal and runs
                // while the click is in progress. entryOpened records whether it ran at all.
                WhenModal<TfrmDateityp>([&entryOpened, verb, arg](TfrmDateityp* entry) {
                    entryOpened = true;
                    if (verb == "type") {
                        QTest::keyClicks(entry->edDateityp, arg);
                    } else {
                        QApplication::clipboard()->setText(arg);
                        QTest::keyClick(entry->edDateityp, Qt::Key_V, Qt::ControlModifier);
                    }
                    // When only forbidden characters were entered, OK stays off and Cancel closes
                    // the entry, so nothing is added.
                    if (entry->sbOK->isEnabled())
                        QTest::keyClick(entry->edDateityp, Qt::Key_Return);
                    else
                        Click(entry->sbAbbruch);
                });
                Click(d.sbDateitypenHinzufuegen);
            } else {
                const int row = arg.toInt();
                // The row's rectangle is clicked at its centre to select it. For "untick", Space
                // then toggles the box of the selected row.
                QListWidgetItem* item = d.lvDateitypen->item(row);
                const QRect r = d.lvDateitypen->visualItemRect(item);
                if (verb == "remove") {
                    QTest::mouseClick(d.lvDateitypen->viewport(), Qt::LeftButton, {}, r.center());
                    QVERIFY(d.sbDateitypenEntfernen->isEnabled());
                    Click(d.sbDateitypenEntfernen);
                    // Nothing is selected after a removal: a second click removes nothing.
                    QVERIFY(d.lvDateitypen->selectedItems().isEmpty());
                    QVERIFY(!d.sbDateitypenEntfernen->isEnabled());
                } else {
                    QTest::mouseClick(d.lvDateitypen->viewport(), Qt::LeftButton, {}, r.center());
                    QTest::keyClick(d.lvDateitypen, Qt::Key_Space);
                }
            }
        }
        QTest::qWait(50);
        // The entry dialog must have opened exactly when a type or paste step was given and the
        // limit was not reached.
        const bool enters = !steps.filter(QRegularExpression("^(type|paste) ")).isEmpty();
        QCOMPARE(entryOpened, enters && !limitMessage);
        if (limitMessage)
            QCOMPARE(o.MessageTexts(),
                     QStringList{"!!!|The file-type-list is limited to 40 entries."});
        else
            QVERIFY(o.world.messages.calls.empty());
        if (rows != "-") QCOMPARE(Rows(d.lvDateitypen), rows);
        // The list the dialog keeps must match the rows shown. The Remove button may be enabled
        // only while a row is selected.
        QCOMPARE(int(d.ExtensionList().size()), d.lvDateitypen->count());
        QVERIFY(!d.sbDateitypenEntfernen->isEnabled() ||
                !d.lvDateitypen->selectedItems().isEmpty());
        Click(d.sbOK);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(QString::fromStdString(o.settings.FileTypes), written);
    }

    void fileTypeEntryShowsItsWholeTitle() {
        // The title bar's font is approximated by the bold application font. The check allows 150
        // pixels beside the title for the window manager's buttons.
        for (int language : {kEnglish, kGerman}) {
            Texts texts(language);
            TfrmDateityp entry(texts);
            entry.show();
            QFont bold = QApplication::font();
            bold.setBold(true);
            const int title = QFontMetrics(bold).horizontalAdvance(entry.windowTitle());
            // The title bar keeps room for the window manager's buttons beside the title.
            QVERIFY2(entry.width() >= title + 150,
                     qPrintable(QString("%1 < %2").arg(entry.width()).arg(title)));
            // The edit and the rightmost of the two buttons both end 17 pixels before the window's
            // width, so they share one right margin.
            QCOMPARE(entry.edDateityp->geometry().right(), entry.width() - 17);
            const QRect buttons(entry.sbOK->mapTo(&entry, QPoint(0, 0)), entry.sbOK->size());
            const QRect cancel(entry.sbAbbruch->mapTo(&entry, QPoint(0, 0)),
                               entry.sbAbbruch->size());
            QCOMPARE(std::max(buttons.right(), cancel.right()), entry.width() - 17);
        }
    }

    void fileTypeIcons() {
        OptionsWorld o;
        // QQQZZ matches no known type. It must still get an icon, the generic one, while WAV and
        // TXT must differ by cache key.
        o.settings.FileTypes = "1WAV/0TXT/0QQQZZ";
        TfrmProjektOptionen& d = o.Open();
        // The desktop's icons: each type has one, an unknown type the generic one.
        for (int i = 0; i < d.lvDateitypen->count(); ++i)
            QVERIFY2(!d.lvDateitypen->item(i)->icon().isNull(),
                     qPrintable(d.lvDateitypen->item(i)->text()));
        QVERIFY(d.lvDateitypen->item(0)->icon().cacheKey() !=
                d.lvDateitypen->item(1)->icon().cacheKey());
    }

    void mainWindowCommand() {
        // The options button stays disabled until a project loaded from the command line enables
        // it. A freshly loaded project is saved, so Save starts disabled.
        GuiWorld world;
        const std::string index = HostToWindows(world.Write("site/index.htm", "<p>start</p>"));
        world.Write("out/.keep", "");
        const std::string project =
            HostToWindows(world.WriteProject("p.qbp", index, world.Win("out/o.qbk")));
        auto w = world.MakeWindow();
        w->show();
        QVERIFY(!w->sbOptionen->isEnabled());
        w->EvaluateCommandLine({project});
        QVERIFY(w->sbOptionen->isEnabled());
        QVERIFY(!w->sbSpeichern->isEnabled());
        // Escape: nothing changes.
        WhenModal<TfrmProjektOptionen>(
            [](TfrmProjektOptionen* d) { QTest::keyClick(d->sbOK, Qt::Key_Escape); });
        Click(w->sbOptionen);
        QVERIFY(w->Project().Saved);
        QVERIFY(!w->sbSpeichern->isEnabled());
        // OK without a change: unsaved, Save and Create on, the start page shown again.
        w->Preview()->Clear();
        WhenModal<TfrmProjektOptionen>([](TfrmProjektOptionen* d) {
            QCOMPARE(d->pcProjektOptionen->currentIndex(), 0);
            Click(d->sbOK);
        });
        Click(w->sbOptionen);
        QVERIFY(!w->Project().Saved);
        QVERIFY(w->sbSpeichern->isEnabled() && w->menSpeichern->isEnabled());
        QVERIFY(w->sbErstellen->isEnabled() && w->menErstellen->isEnabled());
        QVERIFY(WaitForPage(*w->Preview(), "index.htm"));
        w->Project().Saved = true;  // no question when the window goes
    }
};

// A new test object is made on the heap for the runner that calls this factory.
QObject* MakeOptionsDialogTest() {
    return new OptionsDialogTest;
}

}  // namespace quobel::test

#include "OptionsDialogTest.moc"
