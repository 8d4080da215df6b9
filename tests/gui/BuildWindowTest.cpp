// The build window from the Create command: a build through Finished with the file list,
// Cancel during a large build, the overwrite question answered No, Execute with and without
// the reader and for each output type, a missing start page, and a fatal failure with an
// unsaved project.
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>

#include <unistd.h>

#include "GuiTestSupport.h"
#include "GuiTests.h"
#include "app/TfrmDateiListe.h"
#include "app/TfrmErstellen.h"
#include "build/Container.h"
#include "model/ProjectFile.h"
#include "model/Texts.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Strings.h"

namespace quobel::test {

namespace {

// Opens the project in a fresh window.
std::unique_ptr<TfrmHaupt> OpenProject(GuiWorld& world, const std::string& project) {
    // The project path is queued in world.dialogs.choices before sbOeffnenClick, so the file
    // choice that the click asks for is answered with it; a fresh GuiWorld per test keeps the
    // queue from leaking between tests.
    auto w = world.MakeWindow();
    w->show();
    world.dialogs.choices = {project};
    w->sbOeffnenClick();
    return w;
}

// Files in a folder other than the given ones (temporary files left behind).
std::vector<std::string> FolderFiles(const std::string& hostFolder) {
    // Lists every entry name directly in the folder, folders included, without recursing; sorting
    // makes the result comparable with a fixed vector whatever order the directory iterator
    // yields.
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(hostFolder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Reads one file through another file system and fails on one name: the failure no
// operating-system code explains.
class FailingReadFileSystem : public HostFileSystem {
  public:
    // Only the base name of the path is compared later, so the failing name matches in any folder.
    explicit FailingReadFileSystem(std::string failing) : failing_(std::move(failing)) {}
    std::string ReadFile(std::string_view path) override {
        // EqualsNoCase makes "P.GIF" and "p.gif" both fail; the thrown std::logic_error carries no
        // operating-system error code, which is the kind of failure the tests using this class
        // provoke.
        if (EqualsNoCase(ExtractFileName(path), failing_))
            throw std::logic_error("unexpected state");
        // Every other name is read by the host file system unchanged, so the rest of the crawl
        // behaves as usual.
        return HostFileSystem::ReadFile(path);
    }

  private:
    std::string failing_;
};

}  // namespace

// QTest runs each private slot as a test, and runs a slot ending in _data first to supply the rows
// that the same-named slot reads with QFETCH.
class BuildWindowTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void buildToFinishedAndFileList() {
        GuiWorld world;
        // The start page links b.htm and embeds pics/p.gif, so the crawl has to follow both a link
        // and an image into a subfolder.
        const std::string index = HostToWindows(
            world.Write("site/Index.htm", "<a href=\"b.htm\">b</a><img src=\"pics/p.gif\">"));
        world.Write("site/b.htm", "<p>b</p>");
        world.Write("site/pics/p.gif", "GIF89a");
        // The project stores the output as Site.qbk in Windows form, while the check further down
        // expects the host path with the lower-case file name.
        const std::string output = world.Win("out/Site.qbk");
        // Writing .keep only makes the out folder exist, so the build has a folder to write into.
        world.Write("out/.keep", "");
        auto w = OpenProject(world, HostToWindows(world.WriteProject("p.qbp", index, output)));

        bool disabledDuringBuild = false;
        // A zero-delay timer fires only once an event loop runs, so it lands inside
        // sbErstellenClick while the build is processing events and records whether the main
        // window was disabled then.
        QTimer::singleShot(0, [&] { disabledDuringBuild = !w->isEnabled(); });
        QCOMPARE(w->sbErstellenClick(), BuildResult::Finished);
        TfrmErstellen* b = w->BuildWindow();
        QVERIFY(b && b->isVisible());
        QVERIFY(disabledDuringBuild);
        // The main window stays disabled after Finished because the build window is still open; it
        // comes back only when that window closes.
        QVERIFY(!w->isEnabled());
        QCOMPARE(b->windowTitle(), QString("Create output file..."));
        // Paths as the host names them: the folders in their real case, the new file as the
        // build names it.
        QCOMPARE(b->pnlAusgabedatei->text().toStdString(), world.dir.path() + "/out/site.qbk");
        QCOMPARE(b->pnlAktuelleDatei->text(), QString("FINISHED !!!"));
        QVERIFY(b->pnlGroesse->text().endsWith(" KB"));
        QVERIFY(b->sbAusfuehren->isVisible());
        QVERIFY(b->sbFertig->isVisible());
        // Finished sits exactly where Cancel was, and Cancel is disabled rather than gone.
        QCOMPARE(b->sbFertig->pos(), b->sbAbbruch->pos());
        QVERIFY(!b->sbAbbruch->isEnabled());
        // The container holds four entries, one more than the three stored files that Ctrl+L lists
        // below.
        QCOMPARE(int(ReadContainer(world.fs.ReadFile(output)).entries.size()), 4);
        // The outside-files list stays hidden when every file lies under the start page's folder.
        QVERIFY(!b->findChild<QListWidget*>("lstAussen")->isVisible());

        // Ctrl+L lists the stored files, the start page first.
        QString listed;
        // Ctrl+L opens a modal list whose own event loop keeps keyClick from returning; this timer
        // runs inside that loop, copies the text and presses Escape so the click returns. If no
        // modal is active, listed stays empty and the count check fails.
        QTimer::singleShot(100, [&] {
            if (auto* list = qobject_cast<TfrmDateiListe*>(QApplication::activeModalWidget())) {
                listed = list->memDateiListe->toPlainText();
                QVERIFY(list->memDateiListe->isReadOnly());
                QTest::keyClick(list, Qt::Key_Escape);
            }
        });
        QTest::keyClick(b, Qt::Key_L, Qt::ControlModifier);
        // SkipEmptyParts drops the empty piece after a trailing newline, so only real lines are
        // counted.
        const QStringList lines = listed.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0].toStdString(), "1\t" + world.dir.path() + "/site/Index.htm");
        QCOMPARE(lines[1].toStdString(), "2\t" + world.dir.path() + "/site/b.htm");
        // No line may show a Windows drive path; every stored file is listed by its host path.
        QVERIFY(!listed.contains(":\\"));

        // Esc after the build is Finished: the window closes, the main window comes back.
        QTest::keyClick(b, Qt::Key_Escape);
        // The build window does not close at once, so WaitFor polls until it is gone and the main
        // window is enabled again.
        QVERIFY(WaitFor([&] { return w->BuildWindow() == nullptr && w->isEnabled(); }));
    }

    // The files packed from outside the start page's folder (by "..", or through a link that
    // leads out) are listed in the window below the build's panels, the buttons below them.
    void filesFromOutsideAreListed() {
        GuiWorld world;
        world.Write("secret.gif", "GIF89a");
        const std::string index = HostToWindows(
            world.Write("site/index.htm", "<img src=\"../secret.gif\"><img src=\"linked.gif\">"));
        // The link and the "../" reference reach the same file by two routes, yet two rows are
        // expected: one per path the page used, the link shown with its target.
        QCOMPARE(symlink((world.dir.path() + "/secret.gif").c_str(),
                         (world.dir.path() + "/site/linked.gif").c_str()),
                 0);
        const std::string output = world.Win("out/Site.qbk");
        world.Write("out/.keep", "");
        auto w = OpenProject(world, HostToWindows(world.WriteProject("p.qbp", index, output)));
        QCOMPARE(w->sbErstellenClick(), BuildResult::Finished);
        TfrmErstellen* b = w->BuildWindow();
        QVERIFY(b && b->isVisible());
        auto* label = b->findChild<QLabel*>("lblAussen");
        auto* list = b->findChild<QListWidget*>("lstAussen");
        QVERIFY(label && list);
        QVERIFY(label->isVisible() && list->isVisible());
        QCOMPARE(label->text(),
                 QString("These files lie outside the start page's folder and are in the book as "
                         "well:"));
        QCOMPARE(list->count(), 2);
        const std::string d = world.dir.path();
        QCOMPARE(list->item(0)->text().toStdString(), d + "/secret.gif");
        QCOMPARE(list->item(1)->text().toStdString(),
                 d + "/site/linked.gif (a link to " + d + "/secret.gif)");
        // Both buttons must lie below the list and inside the window, so the list pushes them down
        // instead of covering them.
        for (QToolButton* button : {b->sbFertig, b->sbAusfuehren}) {
            QVERIFY(button->geometry().top() > list->geometry().bottom());
            QVERIFY(b->rect().contains(button->geometry()));
        }
        QTest::keyClick(b, Qt::Key_Escape);
        QVERIFY(WaitFor([&] { return w->BuildWindow() == nullptr && w->isEnabled(); }));
    }

    void cancelDuringALargeBuild_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel button") << "click";
        QTest::newRow("Esc") << "esc";
        QTest::newRow("closing the window") << "close";
    }
    void cancelDuringALargeBuild() {
        QFETCH(QString, how);
        GuiWorld world;
        // Three hundred pages with one image each give the build enough work for the poll to catch
        // it part-way.
        const int pages = 300;
        // Images that do not compress, so that the build takes a while.
        std::string image(20000, '\0');
        uint32_t seed = 12345;
        // A fixed-seed linear congruential sequence, keeping the top byte of each step, gives the
        // same hard-to-compress bytes on every run.
        for (char& c : image) c = char((seed = seed * 1103515245 + 12345) >> 24);
        for (int i = 0; i < pages; ++i) {
            char name[32];
            // %03d gives names p000.htm to p299.htm, matching the links written below.
            std::snprintf(name, sizeof name, "site/p%03d.htm", i);
            std::string page = "<html><body><h1>Page " + std::to_string(i) + "</h1>";
            // Each page links only the next one, so the crawl reaches all 300 through one chain
            // from p000; the last page has no link. For i = 4 the link is "p" + "00" + "5" =
            // p005.htm.
            if (i + 1 < pages)
                page += "<a href=\"p" +
                        std::string(i + 1 < 10    ? "00"
                                    : i + 1 < 100 ? "0"
                                                  : "") +
                        std::to_string(i + 1) + ".htm\">next</a>";
            page += "<img src=\"img" + std::to_string(i) + ".gif\"></body></html>";
            world.Write(name, page);
            // The page number appended to each image makes every image's contents different.
            world.Write("site/img" + std::to_string(i) + ".gif",
                        "GIF89a" + image + std::to_string(i));
        }
        const std::string output = world.Win("out/big.qbk");
        // old.txt must still be the only file in out afterwards, so cancelling may remove only
        // what the build wrote.
        world.Write("out/old.txt", "keep me");
        auto w = OpenProject(world, HostToWindows(world.WriteProject(
                                        "big.qbp", world.Win("site/p000.htm"), output)));

        // Cancel once the build is under way (page or image 5 or later stored).
        QTimer poll;
        bool clicked = false;
        int stoppedAt = 0;
        // The one-millisecond timer fires during sbErstellenClick's event processing, checking the
        // current-file panel between stored files.
        poll.setInterval(1);
        connect(&poll, &QTimer::timeout, [&] {
            TfrmErstellen* b = w->BuildWindow();
            // The pattern matches names such as p007.htm or img12.gif, and the capture drops
            // leading zeros: "p007.htm" yields 7. Before the build window exists, b is null and
            // matching empty text fails.
            const QRegularExpressionMatch m = QRegularExpression("(?:p|img)0*(\\d+)\\.(?:htm|gif)")
                                                  .match(b ? b->pnlAktuelleDatei->text() : "");
            // clicked makes the cancel happen once; later ticks see it set and do nothing.
            if (!clicked && m.hasMatch() && m.captured(1).toInt() >= 5) {
                stoppedAt = m.captured(1).toInt();
                clicked = true;
                if (how == "click") QTest::mouseClick(b->sbAbbruch, Qt::LeftButton);
                if (how == "esc") QTest::keyClick(b, Qt::Key_Escape);
                // close() returns false while the build runs, yet the request still ends the build
                // as Cancel would.
                if (how == "close") QVERIFY(!b->close());  // refused while running; acts as Cancel
            }
        });
        poll.start();
        const BuildResult result = w->sbErstellenClick();
        poll.stop();
        QVERIFY(clicked);
        // A cancel caught only at page 299 would prove nothing, so the stop must come before the
        // last page.
        QVERIFY2(stoppedAt < pages - 1, "the build ended before it could be cancelled");
        QCOMPARE(result, BuildResult::Cancelled);
        // A cancel shows no message, and neither the output nor any temporary file is left in out.
        QVERIFY(world.messages.calls.empty());
        QVERIFY(!world.fs.FileExists(output));
        QCOMPARE(FolderFiles(world.dir.path() + "/out"), std::vector<std::string>{"old.txt"});
        QVERIFY(WaitFor([&] { return w->BuildWindow() == nullptr; }));
        QVERIFY(w->isEnabled());
    }

    void overwriteQuestionAnsweredNo() {
        GuiWorld world;
        const std::string index = HostToWindows(world.Write("site/index.htm", "<p>"));
        const std::string output = HostToWindows(world.Write("out/site.qbk", "earlier output"));
        auto w = OpenProject(world, HostToWindows(world.WriteProject("p.qbp", index, output)));
        // The only queued answer is No, for the overwrite question the existing output file
        // raises.
        world.messages.answers = {MessageAnswer::No};
        QCOMPARE(w->sbErstellenClick(), BuildResult::Declined);
        QCOMPARE(int(world.messages.calls.size()), 1);
        // The question names the output by its host path, with the folders in their real case.
        QCOMPARE(world.messages.calls[0].text, FormatText(Texts().Text(TextId::OverwriteQuestion),
                                                          {world.dir.path() + "/out/site.qbk"}));
        QCOMPARE(world.messages.calls[0].buttons, MessageButtons::YesNo);
        QCOMPARE(world.dir.Read("out/site.qbk"), std::string("earlier output"));
        QVERIFY(WaitFor([&] { return w->BuildWindow() == nullptr; }));
        QVERIFY(w->isEnabled());
    }

    // The busy cursor belongs to the crawl: the overwrite question and a failure report
    // during the crawl show the ordinary cursor, and none is left afterwards.
    void noBusyCursorOverQuestionsOrReports() {
        // The failing read on p.gif makes the build fail during the crawl, after the overwrite
        // question, giving one question and one failure report.
        GuiWorld world("", std::make_unique<FailingReadFileSystem>("p.gif"));
        const std::string index =
            HostToWindows(world.Write("site/index.htm", "<img src=\"p.gif\">"));
        world.Write("site/p.gif", "GIF89a");
        const std::string output = HostToWindows(world.Write("out/site.qbk", "earlier output"));
        auto w = OpenProject(world, HostToWindows(world.WriteProject("p.qbp", index, output)));
        std::vector<bool> busyDuringMessage;
        // onShow records, as each message appears, whether an override cursor is set at that
        // moment.
        world.messages.onShow = [&](const MessageCall&) {
            busyDuringMessage.push_back(QApplication::overrideCursor() != nullptr);
        };
        // Yes answers the overwrite question, Ok closes the failure report; two messages are
        // expected in that order.
        world.messages.answers = {MessageAnswer::Yes, MessageAnswer::Ok};
        QCOMPARE(w->sbErstellenClick(), BuildResult::Failed);
        QCOMPARE(int(world.messages.calls.size()), 2);
        QCOMPARE(world.messages.calls[0].buttons, MessageButtons::YesNo);
        // The failure report's text includes "Point: 5".
        QVERIFY(QString::fromStdString(world.messages.calls[1].text).contains("Point: 5"));
        QCOMPARE(busyDuringMessage, (std::vector<bool>{false, false}));
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void executeTheOutput() {
        GuiWorld world;
        const Texts t;
        const std::string index = HostToWindows(world.Write("site/index.htm", "<p>"));
        const std::string output = world.Win("out/site.qbk");
        world.Write("out/.keep", "");
        auto w = OpenProject(world, HostToWindows(world.WriteProject("p.qbp", index, output)));
        QCOMPARE(w->sbErstellenClick(), BuildResult::Finished);
        TfrmErstellen* b = w->BuildWindow();

        // Without the Linux reader beside the program (the Windows one cannot open books
        // here): the two-part message, nothing started.
        world.Write("program/QbkView.exe", "MZ");
        QTest::mouseClick(b->sbAusfuehren, Qt::LeftButton);
        QCOMPARE(int(world.messages.calls.size()), 1);
        QCOMPARE(world.messages.calls[0].caption, t.Text(TextId::ReaderNotFound));
        QCOMPARE(world.messages.calls[0].text,
                 "File 'qbkview' could not be found.\r\n\r\n" + t.Text(TextId::NeededForQbkFiles));
        QCOMPARE(world.messages.calls[0].icon, MessageIcon::Error);
        QVERIFY(world.shell.programs.empty());

        // With the reader: it opens the output.
        world.Write("program/qbkview", "ELF");
        QTest::mouseClick(b->sbAusfuehren, Qt::LeftButton);
        QCOMPARE(int(world.shell.programs.size()), 1);
        QCOMPARE(world.shell.programs[0].first, world.services.programFolder + "qbkview");
        // The reader gets the output's Windows-form path in double quotes as its single argument.
        QCOMPARE(world.shell.programs[0].second, "\"" + output + "\"");

        // The reader is checked first, then the output.
        std::filesystem::remove(world.dir.path() + "/out/site.qbk");
        QTest::mouseClick(b->sbAusfuehren, Qt::LeftButton);
        QCOMPARE(world.messages.calls.back().caption, t.Text(TextId::FileNotFound));
        QCOMPARE(world.messages.calls.back().text, t.Text(TextId::OutputNotFound));
        QTest::mouseClick(b->sbFertig, Qt::LeftButton);
        QVERIFY(WaitFor([&] { return w->BuildWindow() == nullptr && w->isEnabled(); }));
    }

    void executeAStandAloneProgram() {
        GuiWorld world;
        const std::string index = HostToWindows(world.Write("site/index.htm", "<p>"));
        world.Write("program/QbkView.exe", "MZ-reader");
        world.Write("program/qbkview", "ELF-reader");
        const std::string output = world.Win("out/site.exe");
        world.Write("out/.keep", "");
        // The fourth argument "0" sets the output type to the stand-alone program.
        auto w = OpenProject(world, HostToWindows(world.WriteProject("p.qbp", index, output, "0")));
        QCOMPARE(w->sbErstellenClick(), BuildResult::Finished);
        // The window builds the Windows program: the Windows reader with the container.
        QVERIFY(world.dir.Read("out/site.exe").rfind("MZ-reader", 0) == 0);
        QTest::mouseClick(w->BuildWindow()->sbAusfuehren, Qt::LeftButton);
        // A Windows program does not run here: the Linux reader opens it, nothing goes to
        // the desktop.
        QVERIFY(world.messages.calls.empty());
        QVERIFY(world.shell.documents.empty());
        QCOMPARE(int(world.shell.programs.size()), 1);
        QCOMPARE(world.shell.programs[0].first, world.services.programFolder + "qbkview");
        QCOMPARE(world.shell.programs[0].second, "\"" + output + "\"");
    }

    // Execute opens each output type its own way: a stand-alone program (a Windows program)
    // and a container go to the Linux reader qbkview, a web book (any case of .html or .htm)
    // goes to the desktop's browser without the reader, even when the reader is there.
    void executeByOutputType_data() {
        // Each row sets the output type, the output's name, whether the Linux reader exists,
        // whether the output is removed before Execute, whether the desktop can open it, and which
        // outcome is expected.
        QTest::addColumn<int>("outputType");  // 0 program, 1 container, 2 web book
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("linuxReader");   // qbkview is in the program folder
        QTest::addColumn<bool>("removed");       // the output is deleted before Execute
        QTest::addColumn<bool>("browserOpens");  // the desktop has a program for it
        QTest::addColumn<QString>("expected");
        QTest::newRow(".exe: reader started")
            << 0 << "site.exe" << true << false << true << "reader";
        QTest::newRow(".qbk: reader started")
            << 1 << "site.qbk" << true << false << true << "reader";
        QTest::newRow(".exe, no Linux reader: reported")
            << 0 << "site.exe" << false << false << true << "no reader";
        QTest::newRow(".exe removed: reported")
            << 0 << "site.exe" << true << true << true << "missing";
        QTest::newRow(".html: document opened")
            << 2 << "site.html" << true << false << true << "document";
        QTest::newRow(".HTM: document opened")
            << 2 << "Site.HTM" << true << false << true << "document";
        QTest::newRow(".html, no reader: document opened")
            << 2 << "site.html" << false << false << true << "document";
        QTest::newRow(".html, no browser: reported")
            << 2 << "site.html" << true << false << false << "cannot open";
        QTest::newRow(".html removed: reported")
            << 2 << "site.html" << true << true << true << "missing";
    }
    void executeByOutputType() {
        QFETCH(int, outputType);
        QFETCH(QString, name);
        QFETCH(bool, linuxReader);
        QFETCH(bool, removed);
        QFETCH(bool, browserOpens);
        QFETCH(QString, expected);
        GuiWorld world;
        const Texts t;
        const std::string index = HostToWindows(world.Write("site/index.htm", "<p>"));
        world.Write("program/QbkView.exe", "MZ-reader");  // what a stand-alone begins with
        if (linuxReader) world.Write("program/qbkview", "ELF-reader");
        world.Write("out/.keep", "");
        const std::string output = world.Win("out/" + name.toStdString());
        auto w = OpenProject(world, HostToWindows(world.WriteProject("p.qbp", index, output,
                                                                     std::to_string(outputType))));
        // Clicking the Create button, instead of calling sbErstellenClick, lets the build run from
        // the event loop, so the test waits for the Execute button below.
        auto* create = w->findChild<QToolButton*>("sbErstellen");
        QVERIFY(create);
        QTest::mouseClick(create, Qt::LeftButton);
        auto execute = [&]() -> QToolButton* {
            TfrmErstellen* b = w->BuildWindow();
            return b ? b->findChild<QToolButton*>("sbAusfuehren") : nullptr;
        };
        // Execute becomes visible only once the build has finished, so its visibility marks the
        // end of the build.
        QVERIFY(WaitFor([&] { return execute() && execute()->isVisible(); }));
        QVERIFY(world.messages.calls.empty());
        QVERIFY(world.fs.FileExists(output));
        // A web book must be HTML text; the check is the substring "<html".
        if (expected == "document" || expected == "cannot open")
            QVERIFY(world.fs.ReadFile(output).find("<html") != std::string::npos);
        // DisplayPath turns the Windows-form path into the host path, and remove returns true only
        // when the file existed, so the build really wrote it.
        if (removed) QVERIFY(std::filesystem::remove(world.fs.DisplayPath(output)));
        // shell.opens decides whether the desktop reports success when asked to open the document.
        world.shell.opens = browserOpens;

        QTest::mouseClick(execute(), Qt::LeftButton);
        using Programs = std::vector<std::pair<std::string, std::string>>;
        const Programs reader{{world.services.programFolder + "qbkview", "\"" + output + "\""}};
        const std::vector<std::string> document{output};
        // Only the "reader" rows start a program; every web book row, including the failing one,
        // hands the document to the desktop.
        QCOMPARE(world.shell.programs, expected == "reader" ? reader : Programs());
        QCOMPARE(world.shell.documents, expected == "document" || expected == "cannot open"
                                            ? document
                                            : std::vector<std::string>());
        if (expected == "cannot open") {
            QCOMPARE(int(world.messages.calls.size()), 1);
            // When the desktop cannot open it, the warning names the output by its host path, the
            // file name in the case given.
            QCOMPARE(world.messages.calls[0].text,
                     FormatText(t.Text(TextId::CannotOpenLink),
                                {world.dir.path() + "/out/" + name.toStdString()}));
            QCOMPARE(world.messages.calls[0].icon, MessageIcon::Warning);
        } else if (expected == "missing") {
            QCOMPARE(int(world.messages.calls.size()), 1);
            QCOMPARE(world.messages.calls[0].caption, t.Text(TextId::FileNotFound));
            QCOMPARE(world.messages.calls[0].text, t.Text(TextId::OutputNotFound));
        } else if (expected == "no reader") {
            QCOMPARE(int(world.messages.calls.size()), 1);
            QCOMPARE(world.messages.calls[0].caption, t.Text(TextId::ReaderNotFound));
            QCOMPARE(world.messages.calls[0].text, "File 'qbkview' could not be found.\r\n\r\n" +
                                                       t.Text(TextId::NeededForQbkFiles));
            QCOMPARE(world.messages.calls[0].icon, MessageIcon::Error);
        } else {
            QVERIFY(world.messages.calls.empty());
        }
    }

    void missingStartPage() {
        GuiWorld world;
        const std::string index = HostToWindows(world.Write("site/index.htm", "<p>"));
        auto w = OpenProject(world,
                             HostToWindows(world.WriteProject("p.qbp", index, world.Win("o.qbk"))));
        // The start page is removed after the project is open, so the build meets it missing.
        std::filesystem::remove(world.dir.path() + "/site/index.htm");
        QCOMPARE(w->sbErstellenClick(), BuildResult::Failed);
        QCOMPARE(world.messages.calls.back().text, Texts().Text(TextId::StartFileMissing));
        QCOMPARE(world.messages.calls.back().icon, MessageIcon::Warning);
        // A missing start page is caught before any build window appears, and the main window
        // stays enabled.
        QVERIFY(w->BuildWindow() == nullptr);
        QVERIFY(w->isEnabled());
    }

    // A fatal report ends the program; an unsaved project is offered a save first.
    void fatalReportOffersToSave_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("Yes saves") << true;
        QTest::newRow("No discards") << false;
    }
    void fatalReportOffersToSave() {
        QFETCH(bool, save);
        GuiWorld world("", std::make_unique<FailingReadFileSystem>("p.gif"));
        const std::string index =
            HostToWindows(world.Write("site/index.htm", "<img src=\"p.gif\">"));
        const std::string other =
            HostToWindows(world.Write("site/other.htm", "<img src=\"p.gif\">"));
        world.Write("site/p.gif", "GIF89a");
        world.Write("out/.keep", "");
        const std::string project =
            HostToWindows(world.WriteProject("p.qbp", index, world.Win("out/o.qbk")));
        auto w = OpenProject(world, project);
        // The queued choice answers the file dialog raised by sbStartseiteClick, which changes the
        // start page without saving.
        world.dialogs.choices = {other};
        w->sbStartseiteClick();  // now unsaved
        // Ok closes the fatal report; the second answer decides the save question that follows it.
        world.messages.answers = {MessageAnswer::Ok, save ? MessageAnswer::Yes : MessageAnswer::No};

        QCOMPARE(w->sbErstellenClick(), BuildResult::Failed);
        QCOMPARE(int(world.messages.calls.size()), 2);
        QCOMPARE(world.messages.calls[0].caption, std::string("quobel"));
        QVERIFY(QString::fromStdString(world.messages.calls[0].text).contains("Point: 5"));
        QCOMPARE(world.messages.calls[1].text, Texts().Text(TextId::SaveQuestion));
        QCOMPARE(world.messages.calls[1].buttons, MessageButtons::YesNo);
        // The main window is hidden once the fatal report and the save question are done.
        QVERIFY(!w->isVisible());  // the program ends
        ProjectSettings back;
        // The settings are reset to a new project before parsing, so every field holds what the
        // file gives or the default.
        ResetToNewProject(back, world.services.programFolder, 0);
        QCOMPARE(ParseProjectFile(world.fs.ReadFile(project), back), LoadResult::Loaded);
        // With Yes the file holds the new start page; with No it still holds the one written at
        // the start.
        QCOMPARE(back.StartFile, save ? other : index);
    }
};

// Returns a newly allocated test object; nothing here deletes it, so ownership passes to whoever
// runs it.
QObject* MakeBuildWindowTest() {
    return new BuildWindowTest;
}

}  // namespace quobel::test

#include "BuildWindowTest.moc"
