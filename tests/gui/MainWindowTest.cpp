// The main window driven as an author drives it: start-up in both languages, the language
// switch, open / save / save as, the enabled states event by event, recent entries, the
// save question before a project is replaced, and the command line.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "GuiTestSupport.h"
#include "GuiTests.h"
#include "app/TfrmErstellen.h"
#include "build/Container.h"
#include "html/HtmlView.h"
#include "model/Preferences.h"
#include "model/ProjectFile.h"
#include "model/Texts.h"
#include "platform/Paths.h"
#include "platform/Strings.h"
#include "services/TerminationSignals.h"

namespace quobel::test {

namespace {

// "Save, Save as, Start page, Create" as 1 and 0; Options always follows Start page.
QString States(TfrmHaupt& w) {
    // Any disagreement is appended as words after the four digits. A comparison with a plain code
    // such as "0111" then fails, and the failure output names the pair that differed.
    QString s;
    for (bool on : {w.sbSpeichern->isEnabled(), w.menSpeichernUnter->isEnabled(),
                    w.sbStartseite->isEnabled(), w.sbErstellen->isEnabled()})
        s += on ? '1' : '0';
    // The toolbar button and its menu twin always agree.
    if (w.sbSpeichern->isEnabled() != w.menSpeichern->isEnabled()) s += " save twins differ";
    if (w.sbErstellen->isEnabled() != w.menErstellen->isEnabled()) s += " create twins differ";
    // Options is compared with the Start page button, not with a menu twin.
    if (w.sbOptionen->isEnabled() != w.sbStartseite->isEnabled()) s += " options differ";
    return s;
}

// Lists the language menu's entries in menu order, with a trailing "*" on the checked one. An
// English start gives {"English*", "German"}.
QStringList LanguageEntries(TfrmHaupt& w) {
    QStringList out;
    for (QAction* a : w.menSprache2->actions()) out << a->text() + (a->isChecked() ? "*" : "");
    return out;
}

// Opens the program key without creating it. A missing key and a missing Language value both come
// back as "", so callers cannot tell the two apart.
std::string StoredLanguage(GuiWorld& world) {
    auto key = world.store.OpenKey(SettingsRoot::LocalMachine, kProgramKey, false);
    auto value = key ? key->ReadString("Language") : std::nullopt;
    return value.value_or("");
}

// A small complete project: index.htm (linking b.htm, showing p.gif) and its project file.
struct Site {
    // Paths are kept in Windows form, as the project files and dialogs use them. out/.keep only
    // makes the out folder exist, so the output file can be written there later. The incomplete
    // project has the same start page but an empty output file, which the enabled-state rows show
    // leaves Create off.
    explicit Site(GuiWorld& world) : w(world) {
        index = HostToWindows(
            w.Write("site/index.htm",
                    "<html><body><a href=\"b.htm\">b</a><img src=\"p.gif\"></body></html>"));
        w.Write("site/b.htm", "<p>b</p>");
        w.Write("site/p.gif", "GIF89a-not-really");
        output = w.Win("out/site.qbk");
        w.Write("out/.keep", "");
        project = HostToWindows(w.WriteProject("projects/site.qbp", index, output));
        incomplete = HostToWindows(w.WriteProject("projects/incomplete.qbp", index, ""));
    }
    GuiWorld& w;
    std::string index, output, project, incomplete;
};

}  // namespace

// Every slot builds its own GuiWorld, so no files, settings, scripted answers or recorded calls
// carry over from one test to the next. Each _data slot feeds rows through QFETCH to the slot of
// the same name.
class MainWindowTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // Columns are the stored language, the exact window title, the Project menu title without its
    // "&", the Create text, the language entries, and a fragment the welcome page must contain.
    // The second row shows that blanks and letter case are ignored when "deutsch" is read. The
    // third shows that "German" is not accepted as a stored value, so English is used.
    void startUp_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("projectMenu");
        QTest::addColumn<QString>("create");
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("welcome");
        QTest::newRow("nothing stored: English")
            << ""
            << "Quobel - untitled"
            << "Project"
            << "Create" << QStringList{"English*", "German"} << "A cordial welcome to Quobel!";
        QTest::newRow("Deutsch with blanks") << "  deutsch "
                                             << "Quobel - "
                                             << "Projekt"
                                             << "Erstellen" << QStringList{"Englisch", "Deutsch*"}
                                             << "Herzlich willkommen bei Quobel!";
        QTest::newRow("German is no stored value")
            << "German"
            << "Quobel - untitled"
            << "Project"
            << "Create" << QStringList{"English*", "German"} << "A cordial welcome";
    }
    // The window is never shown, yet its title, menus, enabled states and size are already set
    // after construction. A natural width other than 0 shows that an image actually decoded: 115
    // for the second picture, 1 for the first.
    void startUp() {
        QFETCH(QString, stored);
        QFETCH(QString, caption);
        QFETCH(QString, projectMenu);
        QFETCH(QString, create);
        QFETCH(QStringList, languages);
        QFETCH(QString, welcome);
        GuiWorld world(stored.toStdString());
        auto w = world.MakeWindow();
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->menProjekt->title(), "&" + projectMenu);
        QCOMPARE(w->sbErstellen->text(), create);
        QCOMPARE(LanguageEntries(*w), languages);
        QCOMPARE(States(*w), QString("0000"));
        QVERIFY(!w->menZurueck->isEnabled());
        QVERIFY(!w->menVorwaerts->isEnabled());
        QCOMPARE(w->size(), QSize(750, 540));
        QVERIFY(WaitForPage(*w->Preview(), kWelcomePseudoName));
        QVERIFY2(PageText(*w->Preview()).contains(welcome), qPrintable(PageText(*w->Preview())));
        // The welcome page's pictures come from the program itself.
        QCOMPARE(RunJs(*w->Preview(), "document.images[1].naturalWidth").toInt(), 115);
        QCOMPARE(RunJs(*w->Preview(), "document.images[0].naturalWidth").toInt(), 1);
    }

    // Entry 1 stores "Deutsch" and retitles the menus at once. The preview text changes
    // asynchronously, hence the WaitFor on its text.
    void languageSwitch() {
        GuiWorld world;
        Site site(world);
        auto w = world.MakeWindow();
        w->show();
        QVERIFY(WaitForPage(*w->Preview(), kWelcomePseudoName));

        w->menSprache2->actions()[1]->trigger();
        QCOMPARE(StoredLanguage(world), std::string("Deutsch"));
        QCOMPARE(w->menProjekt->title(), QString("&Projekt"));
        QCOMPARE(LanguageEntries(*w), (QStringList{"Englisch", "Deutsch*"}));
        QVERIFY(WaitFor([&] { return PageText(*w->Preview()).contains("Herzlich"); }));

        w->menSprache2->actions()[1]->trigger();  // the chosen language again: nothing happens
        QCOMPARE(LanguageEntries(*w), (QStringList{"Englisch", "Deutsch*"}));

        // A project page stays when the language changes.
        world.dialogs.choices = {site.project};
        w->sbOeffnenClick();
        QVERIFY(WaitForPage(*w->Preview(), "index.htm"));
        w->menSprache2->actions()[0]->trigger();
        QCOMPARE(StoredLanguage(world), std::string("English"));
        QCOMPARE(w->menProjekt->title(), QString("&Project"));
        // The pause gives any reload the switch starts time to begin. The following wait then
        // checks the page after the switch rather than passing on the one loaded before it.
        QTest::qWait(300);
        QVERIFY(WaitForPage(*w->Preview(), "index.htm"));
        QCOMPARE(w->windowTitle(), QString("Quobel - site.qbp"));
    }

    void openSaveAndSaveAs() {
        GuiWorld world;
        Site site(world);
        auto w = world.MakeWindow();
        const Texts t;

        // The single queued answer is consumed by the open dialog. Its recorded filter is the
        // window's project filter in "description|pattern" form.
        world.dialogs.choices = {site.project};
        w->sbOeffnenClick();
        QCOMPARE(world.dialogs.filters.back(), std::string("Quobel-Projects (*.qbp)|*.qbp"));
        QVERIFY(world.messages.calls.empty());
        QCOMPARE(w->windowTitle(), QString("Quobel - site.qbp"));
        QCOMPARE(States(*w), QString("0111"));
        // The newest recent entry is first, and it holds the Windows path in lower case.
        QCOMPARE(w->RecentProjects().front(), LowerAscii(site.project));
        // The menu shows the host's name, shortened with "/"; the list keeps the stored form.
        const std::string project = world.dir.path() + "/projects/site.qbp";
        QCOMPARE(w->menProjektLaden[0]->text().toStdString(), ShortenRecentCaption(project));
        QVERIFY(w->menProjektLaden[0]->text().contains("/../site.qbp"));
        QVERIFY(WaitForPage(*w->Preview(), "index.htm"));

        // Save as without an extension gets ".qbp"; the file reads back with the same settings.
        world.dialogs.choices = {world.Win("projects/copy")};
        QVERIFY(w->menSpeichernUnterClick() == SaveOutcome::Saved);
        // Save as offers the current project's path as the initial name.
        QCOMPARE(world.dialogs.initialNames.back(), site.project);
        ProjectSettings back;
        ResetToNewProject(back, world.services.programFolder, 0);
        QCOMPARE(ParseProjectFile(world.dir.Read("projects/copy.qbp"), back), LoadResult::Loaded);
        QCOMPARE(back.StartFile, site.index);
        QCOMPARE(back.OutputFile, site.output);
        QCOMPARE(w->windowTitle(), QString("Quobel - copy.qbp"));
        QCOMPARE(w->RecentProjects().front(), LowerAscii(world.Win("projects/copy.qbp")));
        // Saving under a new name leaves the project saved, so Save is off again: "0111".
        QCOMPARE(States(*w), QString("0111"));

        // A save that cannot be written says so and keeps the project unsaved.
        w->menAlsLeereVorlageClick();
        // After the blank template the project has no file, so Save goes through the save dialog.
        // It receives a path in a folder that does not exist.
        world.dialogs.choices = {world.Win("no/such/folder/x.qbp")};
        QVERIFY(w->sbSpeichernClick() == SaveOutcome::Failed);
        QCOMPARE(world.messages.calls.back().text, t.Text(TextId::ProjectNotSaved));
        QCOMPARE(world.messages.calls.back().icon, MessageIcon::Error);
        // The failed save leaves Save on and Create off, as for any fresh blank template: "1110".
        QCOMPARE(States(*w), QString("1110"));

        // Not a project: one message, a new project in place.
        world.messages.calls.clear();
        world.dialogs.choices = {HostToWindows(world.Write("projects/bad.qbp", "*QBP*05 garbage"))};
        w->sbOeffnenClick();
        QCOMPARE(int(world.messages.calls.size()), 1);
        QCOMPARE(world.messages.calls[0].text, t.Text(TextId::NotAProject));
        QCOMPARE(world.messages.calls[0].caption, std::string("Quobel"));
        QCOMPARE(w->windowTitle(), QString("Quobel - untitled"));
        QVERIFY(!w->sbErstellen->isEnabled());

        // Cancelling the open dialog changes nothing.
        world.dialogs.choices.clear();
        const QString before = States(*w);
        // With the queue emptied, the dialog returns nullopt, the scripted form of Cancel.
        w->sbOeffnenClick();
        QCOMPARE(States(*w), before);
    }

    // Each row replays a list of events on a fresh window and compares the final States code.
    // Choosing a start page marks the project unsaved, which turns Save on ("load, start page"
    // gives "1111"), and saving turns it off again. Create needs a complete project, so the
    // incomplete one keeps it off whatever follows.
    void enabledStates_data() {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("states");  // Save, Save as, Start page, Create
        QTest::newRow("program start") << QStringList{} << "0000";
        QTest::newRow("blank template") << QStringList{"blank"} << "1110";
        QTest::newRow("blank, start page: still incomplete")
            << QStringList{"blank", "startpage"} << "1110";
        QTest::newRow("blank, a .txt start page is ignored")
            << QStringList{"blank", "starttxt"} << "1110";
        QTest::newRow("load of a complete project") << QStringList{"open"} << "0111";
        QTest::newRow("load of an incomplete project") << QStringList{"openIncomplete"} << "0110";
        QTest::newRow("load, start page") << QStringList{"open", "startpage"} << "1111";
        QTest::newRow("load, start page, save")
            << QStringList{"open", "startpage", "save"} << "0111";
        QTest::newRow("incomplete, start page: Create stays off")
            << QStringList{"openIncomplete", "startpage"} << "1110";
        QTest::newRow("load, then blank template resets") << QStringList{"open", "blank"} << "1110";
        QTest::newRow("failed load leaves a new project")
            << QStringList{"open", "openBad"} << "0110";
    }
    // Events are matched by separate ifs, so an unknown name does nothing. Each open event queues
    // exactly one path. Because every save question is answered No, that path always serves the
    // open dialog.
    void enabledStates() {
        QFETCH(QStringList, events);
        QFETCH(QString, states);
        GuiWorld world;
        Site site(world);
        world.messages.answers.assign(10, MessageAnswer::No);  // never save when asked
        auto w = world.MakeWindow();
        for (const QString& e : events) {
            if (e == "blank") w->menAlsLeereVorlageClick();
            if (e == "startpage" || e == "starttxt") {
                world.dialogs.choices = {e == "startpage"
                                             ? site.index
                                             : HostToWindows(world.Write("site/readme.txt", "x"))};
                // The .txt choice must leave StartFile as it was. The .htm choice must set it to
                // the site's index page.
                const std::string before = w->Project().StartFile;
                w->sbStartseiteClick();
                QCOMPARE(w->Project().StartFile, e == "startpage" ? site.index : before);
            }
            if (e == "open" || e == "openIncomplete" || e == "openBad") {
                world.dialogs.choices = {e == "open" ? site.project
                                         : e == "openIncomplete"
                                             ? site.incomplete
                                             : HostToWindows(world.Write("bad.qbp", "nothing"))};
                w->sbOeffnenClick();
            }
            if (e == "save") QVERIFY(w->sbSpeichernClick() == SaveOutcome::Saved);
        }
        QCOMPARE(States(*w), states);
    }

    // The missing file is first and the site project second. So two recent items are visible, the
    // third is hidden, and the separator shows.
    void recentEntries() {
        GuiWorld world;
        Site site(world);
        const std::string gone = world.Win("projects/gone.qbp");
        SaveRecentProjects(world.store, {LowerAscii(gone), LowerAscii(site.project)});
        auto w = world.MakeWindow();
        QVERIFY(w->menProjektLaden[0]->isVisible());
        QVERIFY(w->menProjektLaden[1]->isVisible());
        QVERIFY(!w->menProjektLaden[2]->isVisible());
        QVERIFY(w->menTrennlinie2->isVisible());

        // A deleted file: text 59, and it leaves the list and the menu.
        w->menProjektLaden[0]->trigger();
        QCOMPARE(int(world.messages.calls.size()), 1);
        QCOMPARE(world.messages.calls[0].text, Texts().Text(TextId::RecentProjectMissing));
        QCOMPARE(world.messages.calls[0].icon, MessageIcon::Warning);
        QCOMPARE(w->RecentProjects(), std::vector<std::string>{LowerAscii(site.project)});
        QVERIFY(!w->menProjektLaden[1]->isVisible());

        // An existing one loads.
        w->menProjektLaden[0]->trigger();
        QCOMPARE(w->windowTitle(), QString("Quobel - site.qbp"));
        QCOMPARE(w->Project().StartFile, site.index);

        // Closing writes the list back.
        w->close();
        QCOMPARE(LoadRecentProjects(world.store),
                 std::vector<std::string>{LowerAscii(site.project)});
    }

    // Open and the recent entries ask before an unsaved project is replaced.
    void saveQuestionBeforeReplacing_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<bool>("savedFirst");
        // Two ways of replacing times three answers give six rows, each named from its way and
        // answer.
        for (QString how : {"open", "recent"}) {
            QTest::newRow(qPrintable(how + ": Cancel keeps the project"))
                << how << int(MessageAnswer::Cancel) << false << false;
            QTest::newRow(qPrintable(how + ": No discards it"))
                << how << int(MessageAnswer::No) << true << false;
            QTest::newRow(qPrintable(how + ": Yes saves it first"))
                << how << int(MessageAnswer::Yes) << true << true;
        }
    }
    void saveQuestionBeforeReplacing() {
        QFETCH(QString, how);
        QFETCH(int, answer);
        QFETCH(bool, replaced);
        QFETCH(bool, savedFirst);
        GuiWorld world;
        Site site(world);
        SaveRecentProjects(world.store, {LowerAscii(site.project)});
        auto w = world.MakeWindow();
        // A blank template plus a chosen start page makes the project unsaved, with a start page
        // other than the site's. StartFile therefore tells afterwards whether the site project
        // replaced it.
        w->menAlsLeereVorlageClick();
        world.dialogs.choices = {HostToWindows(world.Write("other/start.htm", "<p>"))};
        w->sbStartseiteClick();
        QVERIFY(!w->Project().Saved);

        world.messages.answers = {MessageAnswer(answer)};
        const std::string mine = world.Win("projects/mine.qbp");
        // The queue order shows that opening asks for the file before saving: the open dialog
        // takes the site project, and a Yes then saves under mine. A recent entry needs no open
        // dialog, so only mine is queued.
        if (how == "open")
            world.dialogs.choices = {site.project, mine};
        else
            world.dialogs.choices = {mine};
        if (how == "open")
            w->sbOeffnenClick();
        else
            w->menProjektLaden[0]->trigger();

        // Every answer produces exactly one message, the Yes/No/Cancel save question. Mine exists
        // only when Yes saved first, and only Cancel leaves the project in place.
        QCOMPARE(int(world.messages.calls.size()), 1);
        QCOMPARE(world.messages.calls[0].text, Texts().Text(TextId::SaveQuestion));
        QCOMPARE(world.messages.calls[0].buttons, MessageButtons::YesNoCancel);
        QCOMPARE(w->Project().StartFile == site.index, replaced);
        QCOMPARE(world.fs.FileExists(mine), savedFirst);
    }

    // Rows give the answer to the save question, the Save as path relative to the world's folder,
    // and whether close() succeeds. Only a failed write or Cancel keeps the window open; a
    // cancelled Save as after Yes still closes.
    void closingRules_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("saveAs");  // the "Save as" choice; "" cancels it
        QTest::addColumn<bool>("closes");
        QTest::newRow("Yes, saved") << int(MessageAnswer::Yes) << "projects/p.qbp" << true;
        QTest::newRow("Yes, Save as cancelled: closes all the same")
            << int(MessageAnswer::Yes) << "" << true;
        QTest::newRow("Yes, the save fails: stays with the work")
            << int(MessageAnswer::Yes) << "no/such/p.qbp" << false;
        QTest::newRow("No: closes unsaved") << int(MessageAnswer::No) << "" << true;
        QTest::newRow("Cancel: stays") << int(MessageAnswer::Cancel) << "" << false;
    }
    void closingRules() {
        QFETCH(int, answer);
        QFETCH(QString, saveAs);
        QFETCH(bool, closes);
        GuiWorld world;
        // The projects folder exists, so projects/p.qbp can be written while no/such stays missing
        // for the failing row.
        world.Write("projects/.keep", "");
        auto w = world.MakeWindow();
        w->show();
        w->menAlsLeereVorlageClick();
        // Sets the flag directly so that closing is sure to ask, whatever the blank template left.
        w->Project().Saved = false;
        world.messages.answers = {MessageAnswer(answer)};
        if (!saveAs.isEmpty()) world.dialogs.choices = {world.Win(saveAs.toStdString())};
        QCOMPARE(w->close(), closes);
        QCOMPARE(world.messages.calls[0].text, Texts().Text(TextId::SaveQuestion));
        QCOMPARE(world.messages.calls[0].buttons, MessageButtons::YesNoCancel);
        // The save dialog is shown once after Yes and never otherwise. The file exists only in the
        // row that saved successfully.
        QCOMPARE(int(world.dialogs.filters.size()), answer == int(MessageAnswer::Yes) ? 1 : 0);
        QCOMPARE(world.fs.FileExists(world.Win("projects/p.qbp")), saveAs == "projects/p.qbp");
    }

    // SIGTERM (logging out, a service manager) ends the program without a question nobody
    // could answer, with the exit code of the signal.
    void terminationSignal() {
        // raise delivers SIGTERM to this process, and the received signal is connected to
        // EndBySignal. The exit code stays 0 until then and becomes 128 plus the signal number,
        // 143 where SIGTERM is 15. QTRY_VERIFY keeps events running until the window hides. The
        // empty message log shows that the unsaved project raised no question.
        GuiWorld world;
        auto w = world.MakeWindow();
        w->show();
        w->menAlsLeereVorlageClick();
        w->Project().Saved = false;
        TerminationSignals termination;
        connect(&termination, &TerminationSignals::received, w.get(), &TfrmHaupt::EndBySignal);
        QCOMPARE(w->SignalExitCode(), 0);
        raise(SIGTERM);
        QTRY_VERIFY(!w->isVisible());
        QVERIFY(world.messages.calls.empty());
        QCOMPARE(w->SignalExitCode(), 128 + SIGTERM);
    }

    // What a Qt desktop program has, in both languages: labels whole on the toolbar, tool
    // tips, grey disabled icons, mnemonics, Ctrl+N / Ctrl+Q, and Qt's own texts translated.
    void desktopConventions_data() {
        // An empty language means nothing is stored, so the program starts in English; "Deutsch"
        // starts it in German. The expected Yes text includes the "&" mnemonic of Qt's standard
        // button.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("yes");  // a message box's Yes button
        QTest::newRow("English") << ""
                                 << "&Yes";
        QTest::newRow("German") << "Deutsch"
                                << "&Ja";
    }
    void desktopConventions() {
        QFETCH(QString, language);
        QFETCH(QString, yes);
        GuiWorld world(language.toStdString());
        auto w = world.MakeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // The toolbar must be at least 42 pixels high. Each label plus a 4-pixel margin must fit
        // its button's width, and every button must lie wholly inside the toolbar.
        QVERIFY(w->ToolBar->height() >= 42);
        for (QToolButton* b : {w->sbNeu, w->sbOeffnen, w->sbSpeichern, w->sbOptionen,
                               w->sbStartseite, w->sbErstellen, w->sbUeber}) {
            // The label fits the button's width, and the button has the height it needs
            // (a squeezed one cuts the dots off "Öffnen" and "Über").
            const QFontMetrics metrics(b->font());
            QVERIFY2(metrics.horizontalAdvance(b->text()) + 4 <= b->width(), qPrintable(b->text()));
            QVERIFY2(b->height() >= b->sizeHint().height(), qPrintable(b->text()));
            QVERIFY(b->geometry().bottom() < w->ToolBar->height());
            QCOMPARE(b->toolTip(), b->text());
        }
        // Save is disabled at start: its icon is drawn grey.
        const QImage grey = w->sbSpeichern->icon()
                                .pixmap(16, 16, QIcon::Disabled)
                                .toImage()
                                .convertToFormat(QImage::Format_ARGB32);
        // Counts pixels that are visible and have an HSV saturation above 40 of 255. A grey
        // disabled icon has none.
        int coloured = 0;
        for (int y = 0; y < grey.height(); ++y)
            for (int x = 0; x < grey.width(); ++x) {
                const QColor c = grey.pixelColor(x, y);
                if (c.alpha() > 0 && c.hsvSaturation() > 40) ++coloured;
            }
        QCOMPARE(coloured, 0);

        QStringList titles;
        for (QAction* menu : w->menuBar()->actions()) titles << menu->text();
        // Each menu title carries exactly one "&", one mnemonic.
        for (const QString& title : titles) QVERIFY2(title.count('&') == 1, qPrintable(title));
        QCOMPARE(w->menBeenden->shortcut(), QKeySequence("Ctrl+Q"));
        QVERIFY(w->menBeenden->text().contains('&'));

        // Ctrl+N opens the new-project dialog.
        QString opened;
        // The zero-delay timer is queued before Ctrl+N is sent, so it fires while the dialog is
        // open. It waits up to 5 s for the modal widget, records its object name and closes it
        // with Escape, which lets keyClick return.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = nullptr;
            WaitFor([&] { return (dialog = QApplication::activeModalWidget()) != nullptr; }, 5000);
            if (!dialog) return;
            opened = dialog->objectName();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QTest::keyClick(w.get(), Qt::Key_N, Qt::ControlModifier);
        QVERIFY(WaitFor([&] { return !opened.isEmpty(); }, 5000));
        QCOMPARE(opened, QString("frmNeuesProjekt"));

        // A plain QMessageBox shows which translation Qt's standard buttons use at this moment.
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), yes);
        // Qt's texts switch with the interface language.
        w->menSprache2->actions()[language.isEmpty() ? 1 : 0]->trigger();
        QMessageBox after;
        after.setStandardButtons(QMessageBox::Yes);
        QCOMPARE(after.button(QMessageBox::Yes)->text(),
                 QString(language.isEmpty() ? "&Ja" : "&Yes"));
    }

    // Starts in German. With only QbkView.exe present, the help command shows one message whose
    // caption is the ReaderNotFound text.
    void helpAndHomePage() {
        GuiWorld world("Deutsch");
        auto w = world.MakeWindow();
        world.Write("program/HILFE.QBK", "help");
        world.Write("program/QbkView.exe", "MZ");  // the Windows reader does not show help
        w->menHilfe2->trigger();                   // no Linux reader yet
        QCOMPARE(int(world.messages.calls.size()), 1);
        QCOMPARE(world.messages.calls[0].caption, Texts(kGerman).Text(TextId::ReaderNotFound));
        // Put in place while the program runs, the reader is found at the next call.
        world.messages.calls.clear();
        world.Write("program/qbkview", "ELF");
        w->menHilfe2->trigger();
        QVERIFY(world.messages.calls.empty());
        QCOMPARE(int(world.shell.programs.size()), 1);
        QCOMPARE(world.shell.programs[0].first, world.services.programFolder + "qbkview");
        // The argument is the quoted help path followed by " !1|2|3|4", the same digits as the
        // world's FixedRandom values.
        QCOMPARE(world.shell.programs[0].second,
                 "\"" + world.services.programFolder + "HILFE.QBK\" !1|2|3|4");
        QCOMPARE(w->menHilfe2->shortcut(), QKeySequence(Qt::Key_F1));
        // The home page goes through the shell's document opener, recorded in shell.documents, not
        // through a program launch.
        w->menQuobelHomepage->trigger();
        QCOMPARE(world.shell.documents, std::vector<std::string>{kHomePage});
        QVERIFY(world.messages.calls.empty());
        // A desktop that cannot open it says so.
        world.shell.opens = false;
        w->menQuobelHomepage->trigger();
        QCOMPARE(int(world.messages.calls.size()), 1);
        QCOMPARE(world.messages.calls[0].text,
                 FormatText(Texts(kGerman).Text(TextId::CannotOpenLink), {kHomePage}));
        QCOMPARE(w->menUeberQuobel->text().remove('&'),
                 QString::fromStdString(Texts(kGerman).Text(TextId::About) + " Quobel"));
    }

    // Together the blocks show the split. A missing project, or none at all, starts interactively
    // and registers the .qbp association: a ClassesRoot key whose default value is Quobel, a
    // desktop file and a MIME package. A /c build of an existing project registers none of these.
    void commandLine() {
        // Each spelling of the switch builds without showing a window and ends with 0.
        for (const char* sw : {"/C", "-c", "-C"}) {
            GuiWorld world;
            Site site(world);
            auto w = world.MakeWindow();
            const StartOutcome outcome = w->EvaluateCommandLine({sw, site.project});
            QVERIFY(!outcome.interactive);
            QCOMPARE(outcome.exitCode, 0);
            QVERIFY(!w->isVisible());
            QVERIFY(world.messages.calls.empty());
            QVERIFY(world.fs.FileExists(site.output));
            // The output is read back as a container, and this site builds into 4 entries.
            const Container c = ReadContainer(world.fs.ReadFile(site.output));
            QCOMPARE(int(c.entries.size()), 4);
            // The /c run registers no association.
            QVERIFY(!world.fs.FileExists(
                HostToWindows(world.dir.path() + "/data/applications/quobel.desktop")));
        }
        {  // An incomplete project builds nothing and ends with 1.
            GuiWorld world;
            Site site(world);
            auto w = world.MakeWindow();
            const StartOutcome outcome = w->EvaluateCommandLine({"/c", site.incomplete});
            QVERIFY(!outcome.interactive);
            QCOMPARE(outcome.exitCode, 1);
            QVERIFY(!world.fs.FileExists(site.output));
        }
        {  // A missing file: an interactive start, no message, the association registered.
            GuiWorld world;
            auto w = world.MakeWindow();
            QVERIFY(w->EvaluateCommandLine({"/c", world.Win("missing.qbp")}).interactive);
            QVERIFY(w->EvaluateCommandLine({"/c"}).interactive);
            QVERIFY(w->EvaluateCommandLine({world.Win("missing.qbp")}).interactive);
            QVERIFY(world.messages.calls.empty());
            auto key = world.store.OpenKey(SettingsRoot::ClassesRoot, ".qbp", false);
            QVERIFY(key);
            QCOMPARE(key->ReadString("").value_or(""), std::string("Quobel"));
            QVERIFY(world.fs.FileExists(
                HostToWindows(world.dir.path() + "/data/applications/quobel.desktop")));
            QVERIFY(world.fs.FileExists(
                HostToWindows(world.dir.path() + "/data/mime/packages/quobel.xml")));
        }
        {  // A project named on the command line opens.
            GuiWorld world;
            Site site(world);
            auto w = world.MakeWindow();
            // Blanks around the path are ignored, and the named project loads as if opened, with
            // States "0111".
            QVERIFY(w->EvaluateCommandLine({"  " + site.project + " "}).interactive);
            QCOMPARE(w->windowTitle(), QString("Quobel - site.qbp"));
            QCOMPARE(States(*w), QString("0111"));
        }
    }
};

// Returns a new test object without keeping it. GuiTestMain takes ownership in a unique_ptr.
QObject* MakeMainWindowTest() {
    return new MainWindowTest;
}

}  // namespace quobel::test

#include "MainWindowTest.moc"
