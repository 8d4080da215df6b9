// The project wizard, driven by clicks and keys: the pages with their captions and buttons,
// the page checks, page 2's preview and output path, Cancel on the first and on a later
// page, and the whole way from the main window's "with wizard" to a built output.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>

#include "EditorSupport.h"
#include "GuiTestSupport.h"
#include "GuiTests.h"
#include "app/TfrmErstellen.h"
#include "build/Container.h"
#include "editors/ProjectControls.h"
#include "editors/TfrmWizard.h"
#include "html/HtmlView.h"
#include "model/ProjectSettings.h"
#include "model/Texts.h"
#include "platform/Paths.h"

namespace quobel::test {

namespace {

// A wizard on a new project whose host records what the main window would do; prepare may
// change the project before the wizard opens on it.
struct WizardWorld {
    explicit WizardWorld(const std::function<void(WizardWorld&)>& prepare = nullptr,
                         int language = kEnglish)
        : texts(language) {
        ResetToNewProject(settings, world.services.programFolder, kEnglish);
        start = HostToWindows(world.Write("site/index.htm", "<p>start</p>"));
        world.Write("out/.keep", "");
        if (prepare) prepare(*this);
        WizardHost host;
        host.previewStartFile = [this](const std::string& s) { calls << "preview " + s; };
        host.reloadPreview = [this] { calls << "reload"; };
        host.build = [this] { calls << "build"; };
        host.afterCreate = [this] { calls << "after"; };
        wizard = std::make_unique<TfrmWizard>(settings, world.services, texts, host);
        wizard->show();
        if (!QTest::qWaitForWindowExposed(wizard.get())) qFatal("wizard not shown");
    }
    void Forward() { Click(wizard->btnVorwaerts); }
    GuiWorld world;
    Texts texts{kEnglish};
    ProjectSettings settings;
    std::string start;
    std::unique_ptr<TfrmWizard> wizard;
    QList<std::string> calls;
};

}  // namespace

class WizardTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void pagesAndButtons() {
        WizardWorld z;
        TfrmWizard& w = *z.wizard;
        QCOMPARE(w.size(), QSize(466, 280));
        z.world.dialogs.choices = {z.start};
        for (int page = 1; page <= 10; ++page) {
            QCOMPARE(w.windowTitle(), QString("Project wizard - %1/10").arg(page));
            QCOMPARE(w.btnZurueck->isEnabled(), page != 1);
            QCOMPARE(w.btnVorwaerts->text(), page < 10 ? QString("Forward  >") : "Create");
            for (int i = 0; i < 10; ++i) QCOMPARE(w.panels[i]->isVisible(), i + 1 == page);
            if (page == 2) Click(w.Controls().sbStartdateiBrowse);
            if (page < 10) z.Forward();
        }
        QCOMPARE(w.btnZurueck->text(), QString("<  Back"));
        // Back checks nothing and stores nothing.
        for (int page = 10; page > 1; --page) Click(w.btnZurueck);
        QCOMPARE(w.CurrentPage(), 1);
        QVERIFY(z.settings.StartFile.empty());
        QVERIFY(z.world.messages.calls.empty());
        // F1 asks for the page's help.
        z.world.Write("program/qbkview", "reader");
        z.world.Write("program/HELP.QBK", "help");
        z.Forward();
        QTest::keyClick(w.btnVorwaerts, Qt::Key_F1);
        QCOMPARE(int(z.world.shell.programs.size()), 1);
        QVERIFY(QString::fromStdString(z.world.shell.programs[0].second)
                    .endsWith("!1|2|3|22#startdatei"));
        // Enter means nothing to the wizard.
        QTest::keyClick(w.btnZurueck, Qt::Key_Return);
        QCOMPARE(w.CurrentPage(), 2);
    }

    void pageChecks() {
        WizardWorld z;
        TfrmWizard& w = *z.wizard;
        ProjectControls& c = w.Controls();
        auto messages = [&] {
            QStringList out;
            for (const MessageCall& m : z.world.messages.calls)
                out << QString::fromStdString(m.caption + "|" + m.text);
            z.world.messages.calls.clear();
            return out;
        };
        z.Forward();  // page 1 needs nothing
        z.Forward();
        QCOMPARE(messages(), QStringList{"Project wizard|Please choose a start file first!"});
        z.world.dialogs.choices = {z.world.Win("site/gone.htm")};
        Click(c.sbStartdateiBrowse);
        z.Forward();
        QCOMPARE(messages(), QStringList{"Project wizard|The chosen start file doesn't exist.\n"
                                         "Please choose a different file."});
        QCOMPARE(w.CurrentPage(), 2);
        QVERIFY(z.calls.isEmpty());
        // An existing page: the preview shows it and the output path is filled.
        z.world.dialogs.choices = {z.start};
        Click(c.sbStartdateiBrowse);
        QVERIFY(c.edAusgabedatei->text().isEmpty());  // the wizard's browse leaves it
        z.Forward();
        QCOMPARE(z.calls, QList<std::string>{"preview " + z.start});
        QCOMPARE(c.edAusgabedatei->text().toStdString(), z.world.Host("site/index.exe"));
        // Back and on again: a filled output path stays as it is.
        Click(c.rbAusgabedateiQbk);
        Click(w.btnZurueck);
        z.Forward();
        QCOMPARE(c.edAusgabedatei->text().toStdString(), z.world.Host("site/index.qbk"));
        z.Forward();  // page 3 -> 4
        z.Forward();  // 4 -> 5
        QCOMPARE(w.CurrentPage(), 5);
        z.world.dialogs.choices = {z.world.Win("site/gone.gif")};
        Click(c.sbLeistenBrandmarkeBrowse);
        z.Forward();
        QCOMPARE(messages(), QStringList{"Project wizard|The chosen branding file doesn't "
                                         "exist.\nPlease choose a different file."});
        // Without the navigation bar no brand mark is needed, and its explanation greys out.
        Click(c.cbLeistenNav);
        Click(c.cbLeistenMenue);
        QVERIFY(!Find<QLabel>(&w, "memLeistenText2")->isEnabled());
        z.Forward();
        z.Forward();
        z.Forward();  // 7 -> 8
        QCOMPARE(w.CurrentPage(), 8);
        Click(c.cbPasswortStart);
        z.Forward();
        QCOMPARE(messages(), QStringList{"Project wizard|Please enter a start password first!"});
        QTest::mouseClick(c.edPasswortStart, Qt::LeftButton);
        QTest::keyClicks(c.edPasswortStart, " pw ");
        z.Forward();
        QCOMPARE(w.CurrentPage(), 9);
        QVERIFY(!Find<QLabel>(&w, "memSpracheText2")->isEnabled());
        QVERIFY(!c.cbSpracheAuswahlInAusgabedatei->isEnabled());
        z.Forward();
        // Create stores the wizard's values: no brand mark for a hidden bar.
        QVERIFY(z.settings.StartFile.empty());
        Click(w.btnVorwaerts);
        QCOMPARE(z.calls, (QList<std::string>{"preview " + z.start, "preview " + z.start, "build",
                                              "after", "reload"}));
        QCOMPARE(z.settings.StartFile, z.start);
        QCOMPARE(z.settings.OutputFile, z.world.Win("site/index.qbk"));
        QCOMPARE(z.settings.OutputType.str(), std::string("1"));
        QCOMPARE(z.settings.NavBar.str(), std::string("1"));
        QCOMPARE(z.settings.MenuBar.str(), std::string("1"));
        QVERIFY(z.settings.BrandMarkFile.empty());
        QCOMPARE(z.settings.StartPassword.str(), std::string("pw"));
        QCOMPARE(z.settings.FileTypes, std::string(kDefaultFileTypes));  // not the wizard's
        QVERIFY(!w.isVisible());
    }

    // Pages 2 and 3 take typed paths; Forward checks them as it checks chosen ones, and the
    // output browse refuses a name in a missing folder at once.
    void typedPaths() {
        WizardWorld z;
        TfrmWizard& w = *z.wizard;
        ProjectControls& c = w.Controls();
        auto messages = [&] {
            QStringList out;
            for (const MessageCall& m : z.world.messages.calls)
                out << QString::fromStdString(m.caption + "|" + m.text);
            z.world.messages.calls.clear();
            return out;
        };
        z.Forward();
        // From the starting focus, Tab enters the start edit without a file dialog.
        for (int i = 0; i < 8 && !c.edStartdatei->hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(c.edStartdatei->hasFocus());
        QTest::keyClicks(c.edStartdatei, QString::fromStdString(z.world.Host("site/gone.htm")));
        QTest::qWait(50);
        QVERIFY(z.world.dialogs.filters.empty());
        z.Forward();
        QCOMPARE(messages(), QStringList{"Project wizard|The chosen start file doesn't exist.\n"
                                         "Please choose a different file."});
        QTest::keyClick(c.edStartdatei, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(c.edStartdatei, QString::fromStdString(z.world.Host("site/index.htm")));
        z.Forward();
        QCOMPARE(w.CurrentPage(), 3);
        QCOMPARE(z.calls, QList<std::string>{"preview " + z.start});
        QCOMPARE(c.edAusgabedatei->text().toStdString(), z.world.Host("site/index.exe"));
        // The browse: a missing folder is refused with a message, the path stays.
        z.world.dialogs.choices = {z.world.Win("nofolder/book.exe")};
        Click(c.sbAusgabedateiBrowse);
        const QStringList folderMissing{
            "Project wizard|The folder of this output file doesn't exist.\n"
            "Please choose a file in an existing folder."};
        QCOMPARE(messages(), folderMissing);
        QCOMPARE(c.edAusgabedatei->text().toStdString(), z.world.Host("site/index.exe"));
        // Typed: Forward refuses it.
        QTest::mouseClick(c.edAusgabedatei, Qt::LeftButton);
        QTest::keyClick(c.edAusgabedatei, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(c.edAusgabedatei,
                         QString::fromStdString(z.world.Host("nofolder/book.exe")));
        z.Forward();
        QCOMPARE(messages(), folderMissing);
        QCOMPARE(w.CurrentPage(), 3);
        QTest::keyClick(c.edAusgabedatei, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(c.edAusgabedatei, QString::fromStdString(z.world.Host("out/book.exe")));
        while (w.CurrentPage() < 10) z.Forward();
        QVERIFY(z.world.messages.calls.empty());
        Click(w.btnVorwaerts);  // Create
        QCOMPARE(z.settings.StartFile, z.start);
        QCOMPARE(z.settings.OutputFile, z.world.Win("out/book.exe"));
    }

    // The wizard loads the stored type on page 3, where a click changes the path's extension,
    // and Create stores the type; a type that no button names loads as a container.
    void outputType_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("click");  // the button clicked on page 3, or none
        QTest::addColumn<QString>("checked");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("outputName");
        const QString exe = "rbAusgabedateiExe", qbk = "rbAusgabedateiQbk",
                      html = "rbAusgabedateiHtml";
        QTest::newRow("web book") << "2"
                                  << "" << html << "2"
                                  << "book.html";
        QTest::newRow("unknown type 7") << "7"
                                        << "" << qbk << "1"
                                        << "book.qbk";
        QTest::newRow("exe, web book clicked") << "0" << html << html << "2"
                                               << "book.html";
        QTest::newRow("web book, exe clicked") << "2" << exe << exe << "0"
                                               << "book.exe";
    }
    void outputType() {
        QFETCH(QString, stored);
        QFETCH(QString, click);
        QFETCH(QString, checked);
        QFETCH(QString, written);
        QFETCH(QString, outputName);
        WizardWorld z([&](WizardWorld& w) {
            w.settings.StartFile = w.start;
            w.settings.OutputFile = w.world.Win("out/book.qbk");
            w.settings.OutputType = stored.toStdString();
        });
        TfrmWizard& w = *z.wizard;
        z.Forward();
        z.Forward();
        QCOMPARE(w.CurrentPage(), 3);
        QWidget* page = Find<QWidget>(&w, "pnlAusgabedatei");
        if (!click.isEmpty()) Click(Find<QRadioButton>(page, qPrintable(click)));
        for (const char* name : {"rbAusgabedateiExe", "rbAusgabedateiQbk", "rbAusgabedateiHtml"}) {
            auto* r = Find<QRadioButton>(page, name);
            QVERIFY2(r->isVisible(), name);
            QCOMPARE(r->isChecked(), checked == name);
        }
        const std::string output = z.world.Win("out/" + outputName.toStdString());
        QCOMPARE(Find<QLineEdit>(page, "edAusgabedatei")->text().toStdString(),
                 z.world.Host("out/" + outputName.toStdString()));
        while (w.CurrentPage() < 10) z.Forward();
        QVERIFY(z.world.messages.calls.empty());
        Click(w.btnVorwaerts);  // Create
        QVERIFY(z.calls.contains("build"));
        QCOMPARE(QString::fromStdString(z.settings.OutputType.str()), written);
        QCOMPARE(z.settings.OutputFile, output);
    }

    // Page 3 holds its explanations, the path and the three types whole, one below the other,
    // in both languages.
    void outputTypeLayout_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("caption");
        QTest::newRow("English") << int(kEnglish) << "web page for any browser (.html)";
        QTest::newRow("German") << int(kGerman) << "Webseite für jeden Browser (.html)";
    }
    void outputTypeLayout() {
        QFETCH(int, language);
        QFETCH(QString, caption);
        WizardWorld z([](WizardWorld& w) { w.settings.StartFile = w.start; }, language);
        z.Forward();
        z.Forward();
        QCOMPARE(z.wizard->CurrentPage(), 3);
        QWidget* page = Find<QWidget>(z.wizard.get(), "pnlAusgabedatei");
        QCOMPARE(Find<QRadioButton>(page, "rbAusgabedateiHtml")->text(), caption);
        QCOMPARE(FirstCrampedWidget(
                     page, {"memAusgabedateiText1", "edAusgabedatei", "memAusgabedateiText2",
                            "rbAusgabedateiExe", "rbAusgabedateiQbk", "rbAusgabedateiHtml"}),
                 QString());
    }

    void cancel_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("page 1, button") << 1 << false;
        QTest::newRow("page 1, Escape") << 1 << true;
        QTest::newRow("page 4, button") << 4 << false;
        QTest::newRow("page 10, Escape") << 10 << true;
    }
    void cancel() {
        QFETCH(int, page);
        QFETCH(bool, byEscape);
        WizardWorld z;
        z.world.dialogs.choices = {z.start};
        for (int p = 1; p < page; ++p) {
            if (p == 2) Click(z.wizard->Controls().sbStartdateiBrowse);
            z.Forward();
        }
        z.calls.clear();
        const std::string before = z.settings.StartFile + "|" + z.settings.OutputFile;
        if (byEscape)
            QTest::keyClick(z.wizard->btnVorwaerts, Qt::Key_Escape);
        else
            Click(z.wizard->btnAbbruch);
        QVERIFY(!z.wizard->isVisible());
        QCOMPARE(z.wizard->result(), int(QDialog::Rejected));
        // Only a later page had shown a start page that must be undone.
        QCOMPARE(z.calls, page == 1 ? QList<std::string>{} : QList<std::string>{"reload"});
        QCOMPARE(z.settings.StartFile + "|" + z.settings.OutputFile, before);
        QVERIFY(z.settings.Saved);
    }

    // From the main window's "with wizard" to a built output that reads back.
    void createFromMainWindow() {
        GuiWorld world;
        const std::string index = HostToWindows(
            world.Write("site/index.htm", "<html><body><a href=\"b.htm\">b</a></body></html>"));
        world.Write("site/b.htm", "<p>b</p>");
        auto w = world.MakeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        world.dialogs.choices = {index};
        bool sawCaption = false;
        WhenModal<TfrmWizard>([&](TfrmWizard* z) {
            sawCaption = z->windowTitle() == "Project wizard - 1/10";
            Click(z->btnVorwaerts);
            Click(z->Controls().sbStartdateiBrowse);
            Click(z->btnVorwaerts);
            Click(z->Controls().rbAusgabedateiQbk);
            for (int page = 3; page < 10; ++page) Click(z->btnVorwaerts);
            Click(z->btnVorwaerts);  // Create
        });
        w->menMitWizard->trigger();
        QVERIFY(sawCaption);
        const std::string output = world.Win("site/index.qbk");
        QVERIFY(world.fs.FileExists(output));
        const Container c = ReadContainer(world.fs.ReadFile(output));
        QCOMPARE(int(c.entries.size()), 3);  // brand mark, index.htm, b.htm
        QVERIFY(!w->Project().Saved);
        // The build window stays open with Finished, and the main window waits for it.
        QVERIFY(w->BuildWindow());
        w->BuildWindow()->close();
        QVERIFY(WaitFor([&] { return w->isEnabled(); }));
        for (QWidget* on : std::initializer_list<QWidget*>{w->sbSpeichern, w->sbOptionen,
                                                           w->sbStartseite, w->sbErstellen})
            QVERIFY2(on->isEnabled(), qPrintable(on->objectName()));
        for (QAction* on : {w->menSpeichern, w->menSpeichernUnter, w->menErstellen})
            QVERIFY(on->isEnabled());
        QVERIFY(WaitForPage(*w->Preview(), "index.htm"));
        w->Project().Saved = true;
    }

    void cancelFromMainWindowKeepsNewProject() {
        GuiWorld world;
        const std::string index = HostToWindows(world.Write("site/index.htm", "<p>i</p>"));
        auto w = world.MakeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QVERIFY(WaitForPage(*w->Preview(), kWelcomePseudoName));
        // Cancel on page 1 leaves the welcome page.
        WhenModal<TfrmWizard>([](TfrmWizard* z) { Click(z->btnAbbruch); });
        w->menMitWizard->trigger();
        QTest::qWait(200);
        QCOMPARE(ExtractFileName(w->Preview()->CurrentFile()), std::string(kWelcomePseudoName));
        // Cancel on page 3: the start page shown by page 2 goes again.
        world.dialogs.choices = {index};
        WhenModal<TfrmWizard>([](TfrmWizard* z) {
            Click(z->btnVorwaerts);
            Click(z->Controls().sbStartdateiBrowse);
            Click(z->btnVorwaerts);
            Click(z->btnAbbruch);
        });
        w->menMitWizard->trigger();
        QVERIFY(
            WaitFor([&] { return w->Preview()->Idle() && w->Preview()->CurrentFile().empty(); }));
        QVERIFY(w->Project().StartFile.empty());
        QVERIFY(w->Project().Saved);
        QCOMPARE(w->windowTitle(), QString("Quobel - untitled"));
        QVERIFY(!w->sbErstellen->isEnabled());
    }
};

QObject* MakeWizardTest() {
    return new WizardTest;
}

}  // namespace quobel::test

#include "WizardTest.moc"
