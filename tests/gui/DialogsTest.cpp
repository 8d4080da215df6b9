// The new-project dialog and the about box, opened from the main window and driven with
// real clicks and keys: both choices, Enter / Escape / F1, the save question before a new
// project replaces an unsaved one, and the about box's product line in both languages.
#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "GuiTestSupport.h"
#include "GuiTests.h"
#include "editors/TfrmDateityp.h"
#include "editors/TfrmInfo.h"
#include "editors/TfrmNeuesProjekt.h"
#include "editors/TfrmProjektOptionen.h"
#include "model/ProjectSettings.h"
#include "model/Texts.h"
#include "platform/Paths.h"

namespace quobel::test {

namespace {

// Runs what(dialog) once a modal dialog is up (inside its own event loop), then returns.
void WhenModal(std::function<void(QWidget*)> what) {
    // The timer has no parent, so it outlives this call. The caller blocks in the dialog's own
    // event loop right after, and only a timer firing inside that loop can reach the dialog; it
    // polls every 20 ms until one is found.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, what] {
        QWidget* modal = QApplication::activeModalWidget();
        // Ticks with no modal widget, or one not yet shown, are skipped, so the script never acts
        // on a dialog that is still being set up.
        if (!modal || !modal->isVisible()) return;
        // The timer is stopped and queued for deletion before the script runs. A nested event loop
        // started by the script, such as OK opening the wizard, then cannot fire this tick a
        // second time.
        timer->stop();
        timer->deleteLater();
        what(modal);
    });
    timer->start();
}

// While it lives, closes every modal window other than the named one (the wizard that a
// choice opens) and records its name.
class ModalCloser {
  public:
    // The timer is a member and starts here, so polling runs for exactly as long as the closer
    // lives, usually to the end of the test function.
    explicit ModalCloser(QString keep) {
        QObject::connect(&timer_, &QTimer::timeout, [this, keep] {
            QWidget* modal = QApplication::activeModalWidget();
            // The kept dialog is left for WhenModal's script to drive. Any other visible modal,
            // such as the wizard a choice opens, is recorded and closed, which returns control to
            // the dialog that opened it.
            if (!modal || modal->objectName() == keep || !modal->isVisible()) return;
            closed << modal->objectName();
            modal->close();
        });
        timer_.start(20);
    }
    // Object names of the closed windows in the order they were closed; tests compare this against
    // {"frmWizard"} or an empty list.
    QStringList closed;

  private:
    QTimer timer_;
};

// QVERIFY returns from this void helper on a null button, so a missing button fails the test
// instead of crashing the click.
void Click(QAbstractButton* button) {
    QVERIFY(button);
    // Near the left edge: radio buttons answer clicks on their mark and label only.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, button->height() / 2));
}

// "Save, Save as, Start page, Create" as 1 and 0.
QString States(TfrmHaupt& w) {
    // One character per control in a fixed order. For example, "0111" means Save is disabled and
    // the other three are enabled, as they are just after a saved project is loaded.
    QString s;
    for (bool on : {w.sbSpeichern->isEnabled(), w.menSpeichernUnter->isEnabled(),
                    w.sbStartseite->isEnabled(), w.sbErstellen->isEnabled()})
        s += on ? '1' : '0';
    return s;
}

}  // namespace

class DialogsTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // OK and Cancel stand in the platform's order in every editor dialog.
    void buttonOrder() {
        // The dialogs are built directly rather than through the main window, with settings reset
        // to a new project so the options dialog has valid data.
        GuiWorld world;
        const Texts texts(kEnglish);
        ProjectSettings settings;
        ResetToNewProject(settings, world.services.programFolder, kEnglish);
        TfrmProjektOptionen options(settings, world.services, texts);
        TfrmNeuesProjekt newProject(texts, {});
        TfrmDateityp entry(texts);
        // The expected order comes from the running style: the Windows and KDE layouts put OK left
        // of Cancel, and any other layout expects Cancel first.
        const int layout = QApplication::style()->styleHint(QStyle::SH_DialogButtonLayout);
        const bool okFirst =
            layout == QDialogButtonBox::WinLayout || layout == QDialogButtonBox::KdeLayout;
        // The dialogs are shown without being made modal, so their geometry can be read without an
        // event loop blocking the test.
        for (QDialog* d : std::initializer_list<QDialog*>{&options, &newProject, &entry}) {
            d->show();
            QVERIFY(QTest::qWaitForWindowExposed(d));
            auto* ok = d->findChild<QPushButton*>("sbOK");
            auto* cancel = d->findChild<QPushButton*>("sbAbbruch");
            QVERIFY(ok && cancel);
            // Positions are mapped into dialog coordinates because pos() is relative to each
            // button's own parent.
            const int okX = ok->mapTo(d, QPoint(0, 0)).x();
            const int cancelX = cancel->mapTo(d, QPoint(0, 0)).x();
            QVERIFY2((okX < cancelX) == okFirst, qPrintable(d->objectName()));
            // Equal tops show both buttons share one row.
            QCOMPARE(ok->mapTo(d, QPoint(0, 0)).y(), cancel->mapTo(d, QPoint(0, 0)).y());
            d->hide();
        }
    }

    // The new-project dialog, as the author answers it.
    void newProjectDialog_data() {
        // Space-separated words that the modal script acts out in order, for example "blank
        // enter".
        QTest::addColumn<QString>("steps");  // what the author does in the dialog
        QTest::addColumn<bool>("replaced");  // a new project took the loaded one's place
        QTest::addColumn<QString>("states");
        // The wizard is cancelled: the reset before it stays.
        QTest::newRow("OK on the wizard (checked at first)") << "ok" << true << "0110";
        QTest::newRow("blank template, OK") << "blank ok" << true << "1110";
        QTest::newRow("blank template, Enter") << "blank enter" << true << "1110";
        QTest::newRow("Enter takes the wizard") << "enter" << true << "0110";
        // Cancel and Escape keep the loaded project, so the states stay "0111" as they were after
        // opening it.
        QTest::newRow("Cancel") << "blank cancel" << false << "0111";
        QTest::newRow("Escape") << "blank escape" << false << "0111";
    }
    void newProjectDialog() {
        QFETCH(QString, steps);
        QFETCH(bool, replaced);
        QFETCH(QString, states);
        GuiWorld world;
        // The start page and an empty output folder are written to the test world, then a project
        // pointing at them is written; the paths are converted to Windows form because the project
        // stores them that way.
        const std::string start = HostToWindows(world.Write("site/index.htm", "<p>x</p>"));
        world.Write("out/.keep", "");
        const std::string project =
            HostToWindows(world.WriteProject("p/site.qbp", start, world.Win("out/site.qbk")));
        auto w = world.MakeWindow();
        w->show();
        // The fake open dialog answers with the project path, so sbOeffnenClick loads it without
        // showing a file window.
        world.dialogs.choices = {project};
        w->sbOeffnenClick();
        QCOMPARE(States(*w), QString("0111"));

        QStringList seen;
        bool hiddenForWizard = false;
        // The closer spares the new-project dialog for the script and closes the wizard that the
        // wizard choice opens.
        ModalCloser wizards("frmNeuesProjekt");
        WhenModal([&](QWidget* dialog) {
            seen << dialog->objectName() << dialog->windowTitle();
            auto* wizard = dialog->findChild<QRadioButton*>("rbNeuesProjektWizard");
            auto* blank = dialog->findChild<QRadioButton*>("rbNeuesProjektLeereVorlage");
            QVERIFY(wizard && blank);
            // The wizard choice must be preselected; this is why plain OK or Enter leads to the
            // wizard.
            QVERIFY(wizard->isChecked());
            seen << dialog->findChild<QGroupBox*>("gbNeuesProjekt")->title()
                 << dialog->findChild<QLabel*>("lblNeuesProjekt")->text() << wizard->text()
                 << blank->text();
            // Each word maps to at most one action, and unknown words match no branch. With "blank
            // enter", the blank radio is clicked first, then Return presses the default button.
            for (const QString& step : steps.split(' ')) {
                if (step == "blank") Click(blank);
                if (step == "ok") Click(dialog->findChild<QPushButton*>("sbOK"));
                if (step == "cancel") Click(dialog->findChild<QPushButton*>("sbAbbruch"));
                if (step == "enter") QTest::keyClick(dialog, Qt::Key_Return);
                if (step == "escape") QTest::keyClick(dialog, Qt::Key_Escape);
            }
            // True only when the dialog was hidden while the wizard choice was still checked,
            // which the OK and Enter rows on the wizard choice produce.
            hiddenForWizard = wizard->isChecked() && !dialog->isVisible();
        });
        // This click blocks inside the dialog's event loop until the script closes it, so every
        // check below runs afterwards.
        QTest::mouseClick(w->sbNeu, Qt::LeftButton);

        // A non-empty seen also proves the script ran. If the dialog never opened, the list stays
        // empty and this fails.
        QCOMPARE(seen, (QStringList{"frmNeuesProjekt", "New...", "Project:", "New project ...",
                                    "with wizard", "as blank template"}));
        QVERIFY(!QApplication::activeModalWidget());
        // A new project has an empty StartFile, while the loaded one points at site/index.htm.
        QCOMPARE(w->Project().StartFile.empty(), replaced);
        QCOMPARE(States(*w), states);
        QVERIFY(world.messages.calls.empty());  // a saved project is replaced without asking
        // Only the plain wizard rows open the wizard; this is derived from steps rather than
        // stored as a column.
        const bool wizard = steps == "ok" || steps == "enter";
        QCOMPARE(wizards.closed, wizard ? QStringList{"frmWizard"} : QStringList{});
        if (wizard) QVERIFY(hiddenForWizard);
    }

    void newProjectDialogGermanAndHelp() {
        // "Deutsch" selects the German texts. A viewer and the help file are written into the
        // program folder so that F1 has something to start.
        GuiWorld world("Deutsch");
        world.Write("program/qbkview", "ELF");
        world.Write("program/HILFE.QBK", "help");
        auto w = world.MakeWindow();
        w->show();
        QString title, ok;
        WhenModal([&](QWidget* dialog) {
            title = dialog->windowTitle();
            ok = dialog->findChild<QPushButton*>("sbOK")->text();
            QTest::keyClick(dialog, Qt::Key_F1);
            // F1 starts the help through the shell without closing the dialog, so Escape can still
            // close it afterwards.
            QVERIFY(dialog->isVisible());  // help leaves the dialog open
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QTest::mouseClick(w->sbNeu, Qt::LeftButton);
        QCOMPARE(title, QString("Neu..."));
        QCOMPARE(ok, QString::fromStdString(Texts(kGerman).Text(TextId::Ok)));
        // Exactly one program start, whose argument quotes the help file's path followed by the
        // fixed topic text shown.
        QCOMPARE(int(world.shell.programs.size()), 1);
        QCOMPARE(world.shell.programs[0].second,
                 "\"" + world.services.programFolder + "HILFE.QBK\" !1|2|3|20#neu");
    }

    // An unsaved project gets the save question before either choice replaces it.
    void saveQuestionBeforeNew_data() {
        QTest::addColumn<QString>("choice");
        // The answer is kept as an int and turned back with MessageAnswer(answer) when it is given
        // to the message fake.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<bool>("savedFirst");
        // Each choice gets three rows, one per answer, six rows in all.
        for (QString choice : {"wizard", "blank"}) {
            QTest::newRow(qPrintable(choice + ": Yes saves, then a new project"))
                << choice << int(MessageAnswer::Yes) << true << true;
            QTest::newRow(qPrintable(choice + ": No discards"))
                << choice << int(MessageAnswer::No) << true << false;
            QTest::newRow(qPrintable(choice + ": Cancel keeps the project"))
                << choice << int(MessageAnswer::Cancel) << false << false;
        }
    }
    void saveQuestionBeforeNew() {
        QFETCH(QString, choice);
        QFETCH(int, answer);
        QFETCH(bool, replaced);
        QFETCH(bool, savedFirst);
        GuiWorld world;
        world.Write("p/.keep", "");
        auto w = world.MakeWindow();
        w->show();
        // Starts from a blank template, then sets a start page through the fake file dialog, so
        // the project has changes and Saved is false.
        w->menAlsLeereVorlageClick();
        const std::string start = HostToWindows(world.Write("site/index.htm", "<p>x</p>"));
        world.dialogs.choices = {start};
        w->sbStartseiteClick();
        QVERIFY(!w->Project().Saved);

        const std::string mine = world.Win("p/mine.qbp");
        // The message fake answers the save question with the row's answer. After Yes, the next
        // file dialog returns mine as the Save-as path.
        world.messages.answers = {MessageAnswer(answer)};
        world.dialogs.choices = {mine};  // the "Save as" answer after Yes
        ModalCloser wizards("frmNeuesProjekt");
        WhenModal([&](QWidget* dialog) {
            if (choice == "blank")
                Click(dialog->findChild<QRadioButton*>("rbNeuesProjektLeereVorlage"));
            Click(dialog->findChild<QPushButton*>("sbOK"));
        });
        QTest::mouseClick(w->sbNeu, Qt::LeftButton);

        // Exactly one question for either choice, with the save text and Yes/No/Cancel buttons.
        QCOMPARE(int(world.messages.calls.size()), 1);
        QCOMPARE(world.messages.calls[0].text, Texts().Text(TextId::SaveQuestion));
        QCOMPARE(world.messages.calls[0].buttons, MessageButtons::YesNoCancel);
        QCOMPARE(w->Project().StartFile.empty(), replaced);
        // mine exists only when Yes led to saving before the new project was made.
        QCOMPARE(world.fs.FileExists(mine), savedFirst);
        // Cancel opens nothing; otherwise the wizard choice opens the wizard.
        QCOMPARE(wizards.closed,
                 replaced && choice == "wizard" ? QStringList{"frmWizard"} : QStringList{});
        // After Cancel the project keeps its unsaved changes.
        if (!replaced) QVERIFY(!w->Project().Saved);
    }

    void aboutBox_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("how");  // how it is opened and closed
        QTest::addColumn<QString>("line");
        // An empty language gives the default world, whose product line is the English one.
        QTest::newRow("toolbar, OK") << ""
                                     << "button ok"
                                     << "Quobel 1.4 for Linux";
        QTest::newRow("menu, Escape, German") << "Deutsch"
                                              << "menu escape"
                                              << "Quobel 1.4 für Linux";
    }
    void aboutBox() {
        QFETCH(QString, language);
        QFETCH(QString, how);
        QFETCH(QString, line);
#ifndef Q_OS_LINUX
        QSKIP("the product line names the running platform; this row expects Linux");
#endif
        GuiWorld world(language.toStdString());
        auto w = world.MakeWindow();
        w->show();
        QStringList seen;
        bool closed = false;
        WhenModal([&](QWidget* box) {
            // The info box must show a tab widget with one page, current at index 0.
            auto* pages = box->findChild<QTabWidget*>("pcInfo");
            QVERIFY(pages);
            seen << box->objectName() << box->windowTitle() << QString::number(pages->count())
                 << QString::number(pages->currentIndex())
                 << box->findChild<QLabel*>("lblBetriebssystem")->text();
            if (how.endsWith("ok")) Click(box->findChild<QPushButton*>("sbOK"));
            if (how.endsWith("escape")) QTest::keyClick(box, Qt::Key_Escape);
            // Records whether OK or Escape actually hid the box before the script returns.
            closed = !box->isVisible();
        });
        // The first word of how picks the toolbar button or the menu action; trigger() opens the
        // box without a mouse click.
        if (how.startsWith("button"))
            QTest::mouseClick(w->sbUeber, Qt::LeftButton);
        else
            w->menUeberQuobel->trigger();
        QCOMPARE(seen, (QStringList{"frmInfo", "Info", "1", "0", line}));
        QVERIFY(closed);
        QVERIFY(!line.contains("Win9x"));
    }
};

// The object has no parent, so whoever calls this must delete it.
QObject* MakeDialogsTest() {
    return new DialogsTest;
}

}  // namespace quobel::test

#include "DialogsTest.moc"
