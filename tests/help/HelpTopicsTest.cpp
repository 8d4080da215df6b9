// F1 and Help in every window, in English and German, end in the reader showing the right
// page of the real manual at the right place: each window is driven as a person would, the
// reader is opened on exactly the parameters the window passed, and the page it shows must
// be the topic's page and hold the element its anchor names.
#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <filesystem>
#include <set>

#include "../gui/EditorSupport.h"
#include "../gui/GuiTestSupport.h"
#include "app/GuiMain.h"
#include "editors/ProjectControls.h"
#include "editors/TfrmNeuesProjekt.h"
#include "editors/TfrmProjektOptionen.h"
#include "editors/TfrmWizard.h"
#include "platform/Paths.h"
#include "platform/Shell.h"
#include "platform/Strings.h"
#include "reader/EntryScheme.h"
#include "reader/ReaderApp.h"
#include "reader/ReaderWindow.h"

namespace quobel::test {
namespace {

QVariant Js(QWebEngineView& view, const QString& script) {
    QVariant result;
    bool done = false;
    view.page()->runJavaScript(script, [&](const QVariant& r) {
        result = r;
        done = true;
    });
    WaitFor([&] { return done; }, 10000);
    return result;
}

// Runs every help command of the windows and returns the reader parameters they passed.
std::vector<std::string> HelpRequestsOfEveryWindow(GuiWorld& world) {
    auto w = world.MakeWindow();
    const std::string site = HostToWindows(world.Write("site/index.htm", "<p>start</p>"));
    w->EvaluateCommandLine({world.WriteProject("p.qbp", site, world.Win("out.qbk"))});
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get())) qFatal("main window not shown");

    QTest::keyClick(w.get(), Qt::Key_F1);  // the Help menu's shortcut

    WhenModal<TfrmProjektOptionen>([](TfrmProjektOptionen* d) {
        for (int tab = 0; tab < d->pcProjektOptionen->count(); ++tab) {
            ClickTab(d->pcProjektOptionen, tab);
            QTest::keyClick(d->pcProjektOptionen->currentWidget(), Qt::Key_F1);
        }
        QTest::keyClick(d, Qt::Key_Escape);
    });
    Click(w->sbOptionen);

    // New: F1 in the dialog, then on with the wizard, whose Help is clicked on every page.
    world.dialogs.choices = {site};
    WhenModal<TfrmNeuesProjekt>([](TfrmNeuesProjekt* d) {
        QTest::keyClick(d, Qt::Key_F1);
        WhenModal<TfrmWizard>([](TfrmWizard* z) {
            for (int page = 1; page <= 10; ++page) {
                Click(z->btnHilfe);
                if (page == 2) Click(z->Controls().sbStartdateiBrowse);
                if (page < 10) Click(z->btnVorwaerts);
            }
            QTest::keyClick(z, Qt::Key_Escape);
        });
        Click(d->sbOK);
    });
    Click(w->sbNeu);
    if (!WaitFor([] { return !QApplication::activeModalWidget(); })) return {};

    std::vector<std::string> parameters;
    for (const auto& [program, params] : world.shell.programs) {
        if (!EqualsNoCase(ExtractFileName(program), "qbkview"))
            qFatal("started %s", program.c_str());
        parameters.push_back(params);
    }
    return parameters;
}

}  // namespace

class HelpTopicsTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void everyWindowOpensItsPage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("book");
        QTest::newRow("English") << ""
                                 << "HELP.QBK";
        QTest::newRow("German") << "Deutsch"
                                << "HILFE.QBK";
    }

    void everyWindowOpensItsPage() {
        QFETCH(QString, language);
        QFETCH(QString, book);
        GuiWorld world(language.toStdString());
        std::filesystem::copy_file(QUOBEL_PROGRAM_DIR "/" + book.toStdString(),
                                   world.dir.path() + "/program/" + book.toStdString());
        world.Write("program/qbkview", "reader");  // the help command only looks for it

        const std::vector<std::string> requests = HelpRequestsOfEveryWindow(world);
        // The Help menu, four tabs, the New dialog and ten wizard pages, each once.
        QCOMPARE(int(requests.size()), 16);
        std::set<std::string> distinct(requests.begin(), requests.end());
        QCOMPARE(int(distinct.size()), 16);

        for (const std::string& request : requests) {
            // The reader's command line as the shell builds it from the parameter text.
            QStringList argv{"qbkview"};
            for (const std::string& a : SplitParameters(request)) argv << QString::fromStdString(a);
            QCOMPARE(argv.size(), 3);
            QVERIFY2(argv[1].endsWith(book), request.c_str());
            const auto help = qbkview::ParseHelpArgument(argv[2].toStdString());
            QVERIFY2(help.has_value(), request.c_str());

            qbkview::OpenResult opened =
                qbkview::OpenBook(qbkview::ParseReaderArguments(argv), true);
            QVERIFY2(opened.window, qPrintable(opened.error));
            QWebEngineView& view = *opened.window->View();
            // Loaded: the script runs in the entry's own document, not the one before it.
            QVERIFY2(
                WaitFor([&] {
                    const QString q = view.url().query();
                    return !q.isEmpty() &&
                           Js(view, "location.search + '|' + document.readyState").toString() ==
                               "?" + q + "|complete";
                }),
                request.c_str());

            // The page shown is the topic's page.
            bool number = false;
            const size_t n = view.url().query().toULong(&number);
            const auto& entries = opened.window->Book().Entries();
            QVERIFY2(number && n >= 1 && n <= entries.size(), qPrintable(view.url().toString()));
            QCOMPARE(QString::fromStdString(entries[n - 1].name),
                     QString::fromStdString("TOPIC" + help->topic + ".HTM"));
            if (help->anchor.empty()) continue;

            // It holds the anchor as an id and as a name, and the reader went there.
            QVERIFY2(view.url().fragment().toStdString() == help->anchor, request.c_str());
            const QString found =
                Js(view, QString("(function(a){return (document.getElementById(a)?'id':'none')"
                                 "+'/'+document.getElementsByName(a).length})('%1')")
                             .arg(QString::fromStdString(help->anchor)))
                    .toString();
            QVERIFY2(found == "id/1", qPrintable(QString::fromStdString(request) + ": " + found));
        }
    }
};

}  // namespace quobel::test

int main(int argc, char** argv) {
    quobel::PrepareGuiEnvironment();
    qbkview::RegisterEntryScheme();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    quobel::test::HelpTopicsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "HelpTopicsTest.moc"
