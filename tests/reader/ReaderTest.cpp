// Reader tests: real WebEngine offscreen, books built by the real quobel.
#include "ReaderTest.h"

#include <sys/stat.h>

#include <csignal>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QUdpSocket>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <atomic>
#include <functional>

#include "ReaderTestSupport.h"
#include "build/ContainerReader.h"
#include "build/RandomAccessFile.h"
#include "reader/EntryScheme.h"
#include "reader/ReaderApp.h"
#include "reader/ReaderTexts.h"
#include "reader/ReaderWindow.h"
#include "reader/SearchIndex.h"

namespace qbkview::test {

// Builds a real book from a site in two runs of the authoring program. The first run writes a
// fresh project from --set fields: the start file, the output, the brand mark, and
// FullTextSearch=0, which these tests treat as search offered. The second run builds the project
// on the console, with any extra switches. The function returns the output path, or an empty
// string when either step fails or nothing was written.
QString ReaderTest::Build(const QString& site, const QString& start, const QString& name,
                          const QStringList& fields, const QStringList& switches) {
    const QString dir = QString::fromStdString(dir_->path());
    const QString project = dir + "/" + name + ".qbp";
    // The project is removed first, so each build starts from a new project rather than one left
    // by an earlier call with the same name.
    QFile::remove(project);
    // A field OutputType=0 asks for a stand-alone program, so the output gets the .exe name.
    const QString out = dir + "/" + name + (fields.contains("OutputType=0") ? ".exe" : ".qbk");
    QStringList set{"--set",
                    "StartFile=" + site + "/" + start,
                    "OutputFile=" + out,
                    "OutputType=1",
                    "BrandMarkFile=" + QString(QUOBEL_BUILD_DIR) + "/Branding/qmark.gif",
                    "FullTextSearch=0"};
    set << fields << project;
    const Run s = RunProgram(QUOBEL_EXE, set);
    if (s.code != 0) qWarning("%s", qPrintable(s.err));
    // The old output is removed so that QFile::exists below proves this build wrote it.
    QFile::remove(out);
    const Run b = RunProgram(QUOBEL_EXE, QStringList{"/c", project, "--console"} + switches);
    if (b.code != 0) qWarning("%s", qPrintable(b.err));
    return b.code == 0 && QFile::exists(out) ? out : QString();
}

// Runs once before the tests. One temporary folder holds the programs' config, the demo book and
// the fixture site. QUOBEL_CONFIG_DIR is set before the first build, so no run touches the user's
// own settings.
void ReaderTest::initTestCase() {
    dir_ = std::make_unique<quobel::test::TempDir>();
    qputenv("QUOBEL_CONFIG_DIR", QByteArray::fromStdString(dir_->path() + "/config"));
    demo_ = Build(QString(QUOBEL_SOURCE_DIR) + "/examples/demo/site", "index.htm", "demo", {});
    QVERIFY(QFile::exists(demo_));

    // A small site: a chain of pages whose last one alone holds some words, accented words
    // of three languages, a frame set, a refresh page and two help topics.
    const std::string utf8 = "<meta charset=\"utf-8\">";
    // Standards mode: a style sheet served with any other type than text/css is ignored.
    dir_->Write(
        "site/index.htm",
        "<!DOCTYPE html><html><head><title>Fixture home</title><link rel=stylesheet href=style.css>"
        "</head><body><p>Start here.</p><a href=level1.htm>Level one</a> "
        "<a href=frames.htm>Frames</a> <a href=refresh.htm>Refresh</a> "
        "<a href=topic20.htm>Topic</a> <a href=TOPIC4.HTML>Topic four</a></body></html>");
    // The odd colour rgb(1, 2, 3) lets a test tell from the computed style that this sheet, served
    // from the book, was applied.
    dir_->Write("site/style.css", "body { background-color: rgb(1, 2, 3); color: white }\n");
    dir_->Write("site/level1.htm", "<title>Level one</title><a href=level2.htm>Level two</a>");
    dir_->Write("site/level2.htm", "<title>Level two</title><a href=sub/deep.htm>Deep</a>");
    // deep.htm is reached only through level1.htm and level2.htm, and it alone holds the words the
    // search cases look for. It declares UTF-8 so its accented bytes decode as such.
    dir_->Write(
        "site/sub/deep.htm",
        "<html><head>" + utf8 +
            "<title>Deep page</title></head><body>"
            "<p>The zebrafish swims in the caf\xc3\xa9 on the Stra\xc3\x9f"
            "e of "
            "M\xc3\xbcller, near K\xc4\xb1r\xc4\xb1kkale. Zebrafish again.</p></body></html>");
    dir_->Write("site/frames.htm",
                "<title>Frames</title><frameset cols=\"30%,*\"><frame src=nav.htm name=nav>"
                "<frame src=level1.htm name=main></frameset>");
    dir_->Write("site/nav.htm", "<title>Nav</title><p>Navigation</p>");
    // A refresh after one second moves to level2.htm.
    dir_->Write("site/refresh.htm",
                "<html><head><title>Refresh</title><meta http-equiv=\"refresh\" "
                "content=\"1; URL=level2.htm\"></head><body>moving on</body></html>");
    // Two blocks of 4000 pixels surround #sec, so scrolling to that anchor gives a scrollY above
    // 3000.
    dir_->Write("site/topic20.htm",
                "<title>Topic twenty</title><div style=\"height:4000px\">top</div>"
                "<h2 id=sec>Section</h2><div style=\"height:4000px\"></div>");
    // An upper-case name with a .HTML extension, for the help topic lookup.
    dir_->Write("site/TOPIC4.HTML", "<title>Topic four</title>four");
    // The site folder is kept in site_ so each test can build its own book from it.
    site_ = QString::fromStdString(dir_->path()) + "/site";
}

// Opens the demo book and follows links two deep, checking computed styles, image loads and an
// ISO-8859-1 page's text, then the Back and Home actions.
void ReaderTest::startPageAndPagesTwoLinksDeepWithImagesAndStyles() {
    OpenResult r = Open({demo_});
    QVERIFY(r.window);
    ReaderWindow& w = *r.window;
    QVERIFY(WaitForTitle(w, "Quobel demo - Home"));
    // The style sheet applies (computed style, not only the markup) and the images load.
    QCOMPARE(Js(w, "getComputedStyle(document.body).backgroundColor").toString(),
             QString("rgb(250, 247, 240)"));
    QCOMPARE(Js(w, "getComputedStyle(document.querySelector('h1')).color").toString(),
             QString("rgb(29, 53, 87)"));
    // The images load after the title, so this polls. A naturalWidth above 0 shows the image was
    // decoded, not only that its request ended.
    QVERIFY(WaitFor([&] {
        return Js(w, "document.images[0].complete && document.images[0].naturalWidth").toInt() > 0;
    }));

    QVERIFY(ClickLink(w, "About us"));
    QVERIFY(WaitForTitle(w, "Quobel demo - About us"));
    QCOMPARE(Js(w, "getComputedStyle(document.querySelector('h2')).color").toString(),
             QString("rgb(42, 157, 143)"));
    // The page is ISO-8859-1 and says so; its accented letters arrive as such.
    QVERIFY(Js(w, "document.body.innerText").toString().contains(QString::fromUtf8("café")));
    QVERIFY(ClickLink(w, "gallery"));
    QVERIFY(WaitForTitle(w, "Quobel demo - Gallery"));
    QVERIFY(WaitFor([&] {
        return Js(w,
                  "Array.from(document.images).every(function(i){return i.complete && "
                  "i.naturalWidth>0;})")
            .toBool();
    }));
    QCOMPARE(Js(w, "document.images.length").toInt(), 3);
    QVERIFY(ClickLink(w, "About us"));
    QVERIFY(WaitForTitle(w, "Quobel demo - About us"));

    // Back, Forward and Home act on the history.
    QAction* back = w.findChild<QAction*>("actBack");
    // After Home, Gallery and About us, Back is enabled and returns to Gallery.
    QVERIFY(back->isEnabled());
    back->trigger();
    QVERIFY(WaitForTitle(w, "Quobel demo - Gallery"));
    w.findChild<QAction*>("actHome")->trigger();
    QVERIFY(WaitForTitle(w, "Quobel demo - Home"));

    // Entries that do not exist get the reader's own page.
    w.View()->load(QUrl("qbk://book/?999"));
    // Entry 999 does not exist. The reader answers with its own page, titled as below, rather than
    // an engine error page.
    QVERIFY(WaitForTitle(w, "This page is not in the book."));
}

// Builds the fixture site and checks standards mode, the frame set, what a page may reach, and the
// refresh.
void ReaderTest::frameSetLoadsItsFramesAndRefreshMovesOn() {
    const QString book = Build(site_, "index.htm", "fixture", {});
    OpenResult r = Open({book});
    QVERIFY(r.window);
    ReaderWindow& w = *r.window;
    QVERIFY(WaitForTitle(w, "Fixture home"));
    // CSS1Compat is standards mode, where a style sheet applies only when served as text/css. So
    // the background check below also shows the type the sheet was served with.
    QCOMPARE(Js(w, "document.compatMode").toString(), QString("CSS1Compat"));
    QCOMPARE(Js(w, "getComputedStyle(document.body).backgroundColor").toString(),
             QString("rgb(1, 2, 3)"));
    QVERIFY(ClickLink(w, "Frames"));
    QVERIFY(WaitForTitle(w, "Frames"));
    QVERIFY(WaitFor([&] {
        return Js(w,
                  "window.frames.length==2 && frames[0].document.title=='Nav' && "
                  "frames[1].document.title=='Level one'")
            .toBool();
    }));
    // A link inside a frame loads in that frame.
    QVERIFY(ClickLink(w, "Level two", "frames[1]"));
    // The click was in the second frame, whose document holds the link. Only that frame changes,
    // and the top page keeps the title Frames.
    QVERIFY(WaitFor([&] { return Js(w, "frames[1].document.title").toString() == "Level two"; }));
    QCOMPARE(w.View()->page()->title(), QString("Frames"));

    w.findChild<QAction*>("actHome")->trigger();
    QVERIFY(WaitForTitle(w, "Fixture home"));
    // The page reaches its container and nothing else: not the disk, not the web.
    auto probe = [&](const QString& src) {
        // probe sets window.probe to 'loaded' or 'blocked' from the image's events. After five
        // seconds with neither, it returns 'wait'.
        Js(w,
           "window.probe='wait'; var i=new Image(); i.onload=function(){window.probe='loaded'};"
           "i.onerror=function(){window.probe='blocked'}; i.src='" +
               src + "'; 0");
        WaitFor([&] { return Js(w, "window.probe").toString() != "wait"; }, 5000);
        return Js(w, "window.probe").toString();
    };
    // A file on disk that exists is refused, while entry 1 of the book, the brand mark, loads.
    QCOMPARE(probe("file://" + QString(QUOBEL_SOURCE_DIR) + "/examples/demo/site/images/logo.gif"),
             QString("blocked"));
    QCOMPARE(probe(QString("qbk://book/?1")), QString("loaded"));  // the brand mark
    QVERIFY(ClickLink(w, "Refresh"));
    QVERIFY(WaitForTitle(w, "Level two"));
}

// One row per option: the fields given to Build, the name of the check the test runs, and the
// outcome expected. Several flags store 0 for the shown or allowed state. For example,
// FixedBorder=0 gives a fixed size, CloseButton=0 shows the extra button, and FullTextSearch=1
// hides search.
void ReaderTest::optionsChangeWhatTheyShould_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("check");
    QTest::addColumn<bool>("expected");
    QTest::newRow("menu bar shown") << QStringList{} << "menuBar" << true;
    QTest::newRow("menu bar hidden") << QStringList{"MenuBar=1"} << "menuBar" << false;
    QTest::newRow("navigation bar hidden") << QStringList{"NavBar=1"} << "navBar" << false;
    QTest::newRow("status bar hidden") << QStringList{"StatusBar=1"} << "statusBar" << false;
    QTest::newRow("status bar shows the link") << QStringList{} << "statusLink" << true;
    QTest::newRow("brand mark at the bar's end") << QStringList{} << "brandMark" << true;
    QTest::newRow("no brand mark")
        << QStringList{"BrandMarkFile=/nonexistent/mark.gif"} << "brandMark" << false;
    QTest::newRow("special size") << QStringList{"WindowMode=2", "WindowWidth=640",
                                                 "WindowHeight=480"}
                                  << "size" << true;
    QTest::newRow("maximized") << QStringList{"WindowMode=1"} << "maximized" << true;
    QTest::newRow("fixed border") << QStringList{"FixedBorder=0"} << "fixed" << true;
    QTest::newRow("sizeable border") << QStringList{"FixedBorder=1"} << "fixed" << false;
    QTest::newRow("no border") << QStringList{"WindowBorder=1"} << "frameless" << true;
    QTest::newRow("with border") << QStringList{"WindowBorder=0"} << "frameless" << false;
    QTest::newRow("extra close button") << QStringList{"CloseButton=0"} << "closeButton" << true;
    QTest::newRow("no extra close button")
        << QStringList{"CloseButton=1"} << "closeButton" << false;
    QTest::newRow("copy allowed") << QStringList{} << "copy" << true;
    QTest::newRow("copy refused") << QStringList{"NoCopy=1"} << "copy" << false;
    QTest::newRow("find allowed") << QStringList{} << "find" << true;
    QTest::newRow("find refused") << QStringList{"NoSearch=1"} << "find" << false;
    QTest::newRow("print allowed") << QStringList{} << "print" << true;
    QTest::newRow("print refused") << QStringList{"NoPrint=1"} << "print" << false;
    QTest::newRow("external links open") << QStringList{} << "external" << true;
    QTest::newRow("external links refused")
        << QStringList{"NoExternalLinks=1"} << "external" << false;
    QTest::newRow("save image refused") << QStringList{"NoSaveImage=1"} << "saveImage" << false;
    QTest::newRow("save image allowed") << QStringList{"NoSaveImage=0"} << "saveImage" << true;
    QTest::newRow("PrintScreen passes") << QStringList{} << "printScreen" << true;
    QTest::newRow("PrintScreen refused")
        << QStringList{"NoPrintScreen=1"} << "printScreen" << false;
    QTest::newRow("language menu") << QStringList{"LanguageMenu=1"} << "languageMenu" << true;
    QTest::newRow("no language menu") << QStringList{"LanguageMenu=0"} << "languageMenu" << false;
    QTest::newRow("Turkish texts") << QStringList{"OutputLanguage=11"} << "turkish" << true;
    QTest::newRow("full-text search offered") << QStringList{} << "fullText" << true;
    QTest::newRow("full-text search not offered")
        << QStringList{"FullTextSearch=1"} << "fullText" << false;
}

// Builds the demo with the row's fields, opens it, and runs the named check. Each branch sets
// actual, which is then compared with the row's expectation. Some branches also check side effects
// with QCOMPARE, and an unknown check name fails.
void ReaderTest::optionsChangeWhatTheyShould() {
    QFETCH(QStringList, fields);
    QFETCH(QString, check);
    QFETCH(bool, expected);
    const QString book =
        Build(QString(QUOBEL_SOURCE_DIR) + "/examples/demo/site", "index.htm", "options", fields);
    QVERIFY(!book.isEmpty());
    OpenResult r = Open({book});
    QVERIFY(r.window);
    ReaderWindow& w = *r.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(WaitForTitle(w, "Quobel demo - Home"));
    std::vector<QUrl> opened;
    // openExternally is replaced, so what the reader would hand to the desktop is recorded instead
    // of opened.
    w.openExternally = [&](const QUrl& url) {
        opened.push_back(url);
        return true;
    };

    bool actual = false;
    if (check == "menuBar") {
        actual = w.menuBar()->isVisible();
    } else if (check == "navBar") {
        actual = w.findChild<QToolBar*>("tbNavigation")->isVisible();
    } else if (check == "statusBar") {
        actual = w.statusBar()->isVisible();
    } else if (check == "statusLink") {
        // The centre of the Gallery link, from its bounding box in view coordinates, so the mouse
        // can hover over it.
        const QVariantList xy =
            Js(w,
               "(function(){var a=Array.from(document.querySelectorAll('a')).find("
               "function(a){return a.textContent.trim()==='Gallery';});var r="
               "a.getBoundingClientRect();return [r.left+r.width/2,r.top+r.height/2];})()")
                .toList();
        QTest::mouseMove(w.View()->focusProxy(), QPoint(xy[0].toInt(), xy[1].toInt()));
        // Hovering the link shows its entry's file name, GALLERY.HTM, in the status bar.
        actual = WaitFor([&] { return w.statusBar()->currentMessage() == "GALLERY.HTM"; }, 5000);
    } else if (check == "brandMark") {
        auto* mark = w.findChild<QLabel*>("lblBrandMark");
        // The mark must be shown, have a loaded image, and be no larger than 40 by 25 pixels.
        actual = mark->isVisible() && !mark->pixmap().isNull() && mark->pixmap().width() <= 40 &&
                 mark->pixmap().height() <= 25;
    } else if (check == "size") {
        actual = w.size() == QSize(640, 480);
    } else if (check == "maximized") {
        actual = w.windowState().testFlag(Qt::WindowMaximized);
    } else if (check == "fixed") {
        // A fixed window has equal minimum and maximum sizes.
        actual = w.minimumSize() == w.maximumSize();
    } else if (check == "frameless") {
        actual = w.windowFlags().testFlag(Qt::FramelessWindowHint);
    } else if (check == "closeButton") {
        auto* button = w.findChild<QToolButton*>("btnClose");
        actual = button && button->isVisible();
        // Clicking the extra button must close the window.
        if (button) {
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY(WaitFor([&] { return !w.isVisible(); }));
        }
    } else if (check == "copy") {
        // The clipboard is primed with a known text, so a copy that does nothing can be told from
        // one that copies. The wait is bounded, since with copy refused the text never changes.
        QApplication::clipboard()->setText("before");
        Press(w, Qt::Key_A, Qt::ControlModifier);
        Press(w, Qt::Key_C, Qt::ControlModifier);
        WaitFor([&] { return QApplication::clipboard()->text() != "before"; }, 3000);
        actual = QApplication::clipboard()->text().contains("Welcome to the Quobel demo");
        // The Copy action's enabled state must follow the setting too.
        QCOMPARE(w.findChild<QAction*>("actCopy")->isEnabled(), expected);
    } else if (check == "find") {
        Press(w, Qt::Key_F, Qt::ControlModifier);
        actual = WaitFor([&] { return w.findChild<QToolBar*>("tbFind")->isVisible(); }, 2000);
        QCOMPARE(w.findChild<QAction*>("actFind")->isEnabled(), expected);
    } else if (check == "print") {
        // When printing is refused, the page's window.print is no longer the native function
        // either.
        actual = w.findChild<QAction*>("actPrint")->isEnabled();
        // The page's own print() is refused as well.
        QCOMPARE(Js(w, "String(window.print).indexOf('native code') >= 0").toBool(), expected);
    } else if (check == "external") {
        // The page stays on Home, because the external link went to openExternally and not into
        // the view.
        QVERIFY(ClickLink(w, "example.org"));
        actual = WaitFor([&] { return !opened.empty(); }, 3000);
        if (actual) QCOMPARE(opened[0], QUrl("http://example.org/"));
        QCOMPARE(w.View()->page()->title(), QString("Quobel demo - Home"));
    } else if (check == "saveImage") {
        // ContextActionAllowed decides from the book's settings. Viewing source and saving the
        // page are refused in both rows.
        actual = ContextActionAllowed(QWebEnginePage::DownloadImageToDisk, w.Settings());
        QVERIFY(!ContextActionAllowed(QWebEnginePage::ViewSource, w.Settings()));
        QVERIFY(!ContextActionAllowed(QWebEnginePage::SavePage, w.Settings()));
    } else if (check == "printScreen") {
        // counter counts the Print key presses that reach a plain widget. The row with PrintScreen
        // refused expects that none arrive.
        QWidget probe;
        struct Counter : QObject {
            int presses = 0;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::KeyPress) ++presses;
                return false;
            }
        } counter;
        probe.installEventFilter(&counter);
        QTest::keyClick(&probe, Qt::Key_Print);
        actual = counter.presses == 1;
    } else if (check == "languageMenu") {
        auto* menu = w.findChild<QMenu*>("menLanguage");
        actual = menu != nullptr;
        if (menu) {
            // The menu holds twelve languages. Choosing the second one (actLanguage1) switches the
            // menus' texts to German at once.
            QCOMPARE(menu->actions().size(), 12);
            w.findChild<QAction*>("actLanguage1")->trigger();
            QCOMPARE(w.findChild<QMenu*>("menFile")->title(), QString("&Datei"));
            QCOMPARE(w.findChild<QAction*>("actBack")->text(), QString::fromUtf8("&Zurück"));
        }
    } else if (check == "turkish") {
        actual = w.findChild<QMenu*>("menFile")->title() == "&Dosya" &&
                 w.findChild<QAction*>("actHome")->text() == "&Ana sayfa";
    } else if (check == "fullText") {
        // Both the action's visibility and the search bar's appearing on Ctrl+Shift+F must follow
        // the setting.
        actual = w.findChild<QAction*>("actSearch")->isVisible();
        Press(w, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(WaitFor([&] { return w.findChild<QToolBar*>("tbSearch")->isVisible(); }, 2000),
                 expected);
    } else {
        QFAIL("unknown check");
    }
    QCOMPARE(actual, expected);
}

// With OpenWithoutAsking=1, an extra file is written out and handed to openExternally without a
// question. With 0 the person is asked, and a No opens nothing. The loop builds and opens one book
// per setting.
void ReaderTest::extraFilesOpenFromAPrivateFolder() {
    for (bool withoutAsking : {true, false}) {
        const QString book =
            Build(QString(QUOBEL_SOURCE_DIR) + "/examples/demo/site", "index.htm", "extra",
                  {withoutAsking ? "OpenWithoutAsking=1" : "OpenWithoutAsking=0"});
        OpenResult r = Open({book});
        QVERIFY(r.window);
        ReaderWindow& w = *r.window;
        QVERIFY(WaitForTitle(w, "Quobel demo - Home"));
        std::vector<QUrl> opened;
        int asked = 0;
        w.openExternally = [&](const QUrl& url) {
            opened.push_back(url);
            return true;
        };
        w.confirmOpen = [&](const QString& name) {
            ++asked;
            return name == "CHIME.WAV" && false;  // the user says No
        };
        QVERIFY(ClickLink(w, "the door chime"));
        if (!withoutAsking) {
            QVERIFY(WaitFor([&] { return asked == 1; }, 5000));
            // A short wait gives a wrongly opened file time to arrive before the test checks that
            // none did.
            QTest::qWait(200);
            QVERIFY(opened.empty());
            continue;
        }
        QVERIFY(WaitFor([&] { return !opened.empty(); }, 5000));
        QCOMPARE(asked, 0);
        const QString path = opened[0].toLocalFile();
        // The file handed over is named with the entry's number, a hyphen and its name, as
        // SafeEntryFileName makes it.
        QVERIFY(path.endsWith("-CHIME.WAV"));
        QFile f(path),
            original(QString(QUOBEL_SOURCE_DIR) + "/examples/demo/site/sounds/chime.wav");
        QVERIFY(f.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), original.readAll());
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        // The file is readable and writable by its owner only, and its folder grants group and
        // others nothing.
        QCOMPARE(st.st_mode & 0777, 0600u);
        QCOMPARE(::stat(QFile::encodeName(QFileInfo(path).path()).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0077, 0u);  // the folder is private
        QCOMPARE(w.View()->page()->title(), QString("Quobel demo - Home"));
    }
    // Entry names become safe file names: no folders, nothing hidden.
    QCOMPARE(SafeEntryFileName(7, "../..\\evil .sh"), std::string("0007-.._.._evil_.sh"));
    // The entry number is padded to four digits and followed by a hyphen. Each separator and blank
    // becomes '_', so "../..\\evil .sh" gives "0007-.._.._evil_.sh". An empty name leaves only the
    // prefix.
    QCOMPARE(SafeEntryFileName(12, ""), std::string("0012-"));
}

// A wrong start password ends the program with code 1 and a message. The right one opens the book,
// and the end password is asked when the window closes.
void ReaderTest::startAndEndPasswords() {
    const QString book =
        Build(site_, "index.htm", "password",
              {"StartPasswordOn=1", "StartPassword=Sesam", "EndPasswordOn=1", "EndPassword=Ende"});
    {
        // The listed answers are given to the modal dialogs in order. answered() tells how many of
        // them were used.
        ModalAnswers answers({TypeAndEnter("sesam")});  // wrong: case matters
        OpenResult r = Open({book});
        QVERIFY(!r.window);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.error, QString("The password is wrong."));
        QCOMPARE(answers.answered(), size_t(1));
    }
    // Four answers in order: the start password, a wrong end password, Enter on the message that
    // follows it, and the right end password.
    ModalAnswers answers(
        {TypeAndEnter("Sesam"), TypeAndEnter("wrong"), PressEnter(), TypeAndEnter("Ende")});
    OpenResult r = Open({book});
    QVERIFY(r.window);
    ReaderWindow& w = *r.window;
    QVERIFY(WaitForTitle(w, "Fixture home"));
    // A wrong end password keeps the book open; the right one closes it.
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    QVERIFY(w.close());
    QCOMPARE(answers.answered(), size_t(4));

    // A German book asks in German, its buttons included; Cancel keeps the book closed.
    const QString german = Build(site_, "index.htm", "passwort",
                                 {"StartPasswordOn=1", "StartPassword=Sesam", "OutputLanguage=1"});
    QStringList buttons;
    // The dialog's button texts are recorded before Cancel is clicked, so the German labels can be
    // compared below.
    ModalAnswers cancel({[&buttons](QWidget* dialog) {
        for (QPushButton* b : dialog->findChildren<QPushButton*>()) buttons << b->text();
        auto* box = dialog->findChild<QDialogButtonBox*>();
        if (box && box->button(QDialogButtonBox::Cancel))
            QTest::mouseClick(box->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    }});
    OpenResult closed = Open({german});
    QVERIFY(!closed.window);
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"Abbrechen", "OK"}));
}

// Full-text search over the fixture site. Queries typed in plain ASCII and in any case find the
// accented words, a word no page holds gives the no-result text, and each result links to its
// page.
void ReaderTest::fullTextSearchFindsDeepAndAccentedWords() {
    const QString book = Build(site_, "index.htm", "search", {});
    OpenResult r = Open({book});
    QVERIFY(r.window);
    ReaderWindow& w = *r.window;
    QVERIFY(WaitForTitle(w, "Fixture home"));
    // The index is built in the background, so searches wait until it reports Ready.
    QVERIFY(WaitFor([&] { return w.Index().Ready(); }));
    struct Case {
        const char* query;
        const char* found;  // the title listed first, or nothing
        const char* hits;
    } cases[] = {
        {"unicorn", nullptr, nullptr},
        {"zebrafish", "Deep page", "(2 hits)"},  // only on the page three links deep
        {"cafe", "Deep page", "(1 hit)"},        // café typed without its accent
        {"STRASSE", "Deep page", "(1 hit)"},     // Straße
        {"muller", "Deep page", "(1 hit)"},      // Müller
        {"kirikkale", "Deep page", "(1 hit)"},   // Kırıkkale, dotless i
        {"navigation", "Nav", "(1 hit)"},
    };
    for (const Case& c : cases) {
        auto* edit = w.findChild<QLineEdit*>("edSearch");
        Press(w, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        // Ctrl+Shift+F is pressed again for each query, because the results page can take the
        // focus from the edit.
        QVERIFY(WaitFor([&] { return edit->isVisible() && edit->hasFocus(); }, 3000));
        edit->clear();
        QTest::keyClicks(edit, c.query);
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY2(WaitForTitle(w, QString("Search results for ") + c.query), c.query);
        const QString text = Js(w, "document.body.innerText").toString();
        if (!c.found) {
            QVERIFY2(text.contains("No page contains these words."), qPrintable(text));
            continue;
        }
        // The first listed result's link text is the page's title, and its hit count follows in
        // the list item's text.
        QCOMPARE(Js(w, "document.querySelector('li a').textContent").toString(), QString(c.found));
        QVERIFY2(text.contains(c.hits), qPrintable(text));
    }
    // A result is a link to its page.
    QVERIFY(ClickLink(w, "Nav"));
    QVERIFY(WaitForTitle(w, "Nav"));

    // With a target frame, the results replace that frame only.
    const QString framed = Build(site_, "frames.htm", "searchframe", {"SearchTargetFrame=main"});
    OpenResult f = Open({framed});
    QVERIFY(f.window);
    QVERIFY(WaitForTitle(*f.window, "Frames"));
    QVERIFY(WaitFor([&] { return f.window->Index().Ready(); }));
    f.window->RunSearch("zebrafish");
    QVERIFY(WaitFor([&] {
        return Js(*f.window, "frames[1].document.title").toString() ==
               "Search results for zebrafish";
    }));
    QCOMPARE(f.window->View()->page()->title(), QString("Frames"));
}

// 250 pages hold "section" (one of them twice more as "sectional" and "sections"): the
// beginning of the word finds them all, the total is told, and the results come a hundred at
// a time, each further hundred by the person's click on More results.
void ReaderTest::searchFindsPrefixesCountsAllAndPagesOnRequest() {
    // INDEX.HTM is entry 2, so P1.HTM to P250.HTM are entries 3 to 252. Only P7.HTM adds two words
    // that begin with the query.
    std::vector<CraftedEntry> entries{{"INDEX.HTM", "<title>Start</title><p>start"}};
    for (int i = 1; i <= 250; ++i)
        entries.push_back(
            {"P" + std::to_string(i) + ".HTM", QByteArray("<title>Page ") + QByteArray::number(i) +
                                                   "</title><p>A section of the book." +
                                                   (i == 7 ? " Sectional sections." : "")});
    const QString book = Craft("sections", entries, {{"FullTextSearch", "0"}});  // "0": offered
    OpenResult r = Open({book});
    QVERIFY(r.window);
    ReaderWindow& w = *r.window;
    QVERIFY(WaitForTitle(w, "Start"));
    QVERIFY(WaitFor([&] { return w.Index().Ready(); }));

    auto* edit = w.findChild<QLineEdit*>("edSearch");
    Press(w, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(WaitFor([&] { return edit->isVisible() && edit->hasFocus(); }, 3000));
    QTest::keyClicks(edit, "secti");
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(WaitForTitle(w, "Search results for secti"));
    QCOMPARE(Js(w, "document.getElementById('total').textContent").toString(),
             QString("250 pages found"));
    // Each listed page with its hits: three words beginning so on page 7, which comes first,
    // one on the others.
    QCOMPARE(Js(w, "document.querySelector('li a').textContent").toString(), QString("Page 7"));
    const QString item =
        "Array.from(document.querySelectorAll('li')).find(function (li) { "
        "return li.querySelector('a').textContent === '%1'; }).textContent";
    QVERIFY2(Js(w, item.arg("Page 7")).toString().contains("(3 hits)"),
             qPrintable(Js(w, item.arg("Page 7")).toString()));
    QVERIFY(Js(w, item.arg("Page 8")).toString().contains("(1 hit)"));
    // The matched word is shown in bold within the result.
    QCOMPARE(Js(w, "document.querySelector('li b').textContent").toString(), QString("section"));

    // Each page of results: the list's start number, its length, and whether More results is
    // offered. 250 hits give 100, 100 and 50.
    const struct {
        int first, count;
        bool more;
    } pages[] = {{1, 100, true}, {101, 100, true}, {201, 50, false}};
    for (const auto& p : pages) {
        if (p.first > 1) {
            QVERIFY(ClickLink(w, "More results"));
            QVERIFY(WaitFor([&] {
                // The list's start attribute tells which hundred is shown, so the wait ends once
                // the next hundred has replaced the last.
                return Js(w, "document.querySelector('ol') && document.querySelector('ol').start")
                           .toInt() == p.first;
            }));
        }
        QCOMPARE(Js(w, "document.querySelectorAll('li').length").toInt(), p.count);
        QCOMPARE(Js(w, "!!document.getElementById('more')").toBool(), p.more);
        QCOMPARE(Js(w, "document.getElementById('total').textContent").toString(),
                 QString("250 pages found"));
    }

    // A whole word that begins no other: exactly the pages that hold it.
    edit->clear();
    // The search bar is opened again after the edit is cleared, and the new query is typed into
    // it.
    Press(w, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClicks(edit, "sectional");
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(WaitForTitle(w, "Search results for sectional"));
    QCOMPARE(Js(w, "document.getElementById('total').textContent").toString(),
             QString("1 page found"));
    QCOMPARE(Js(w, "!!document.getElementById('more')").toBool(), false);
}

// Every book language must have a one and a many form, each with %1 for the number. CountText
// chooses by the language's own rule: {10, 21} takes the singular while {10, 11} takes the plural,
// and {4, 0} takes the singular. An unknown language number falls back to English.
void ReaderTest::countsSayOneOrManyInEveryBookLanguage() {
    for (int lang = 0; lang < kLanguageCount; ++lang) {
        for (auto [one, many] :
             {std::pair{T::HitOne, T::HitMany}, std::pair{T::PagesFoundOne, T::PagesFoundMany}}) {
            QVERIFY2(Text(lang, one).contains("%1") && Text(lang, many).contains("%1"),
                     qPrintable(LanguageName(lang)));
        }
    }
    const struct {
        int lang;
        long long n;
        const char* text;
    } cases[] = {
        {0, 1, "1 hit"},          {0, 2, "2 hits"},          {0, 0, "0 hits"},
        {0, 21, "21 hits"},       {1, 1, "1 Treffer"},       {1, 5, "5 Treffer"},
        {4, 0, "0 occurrence"},   {4, 1, "1 occurrence"},    {4, 2, "2 occurrences"},
        {10, 1, "1 niðurstaða"},  {10, 21, "21 niðurstaða"}, {10, 11, "11 niðurstöður"},
        {10, 3, "3 niðurstöður"}, {11, 3, "3 eşleşme"},      {9, 1, "1 träff"},
        {9, 2, "2 träffar"},      {99, 2, "2 hits"},  // an unknown language reads English
    };
    for (const auto& c : cases)
        QCOMPARE(CountText(c.lang, T::HitOne, T::HitMany, c.n), QString::fromUtf8(c.text));
    // The same choice applies to the count of pages found.
    QCOMPARE(CountText(1, T::PagesFoundOne, T::PagesFoundMany, 2), QString("2 Seiten gefunden"));
}

// Pages of megabytes each, more than the index's workers may hold ready at once: every page
// is still indexed (one page always passes, however large), none is lost or waits for ever.
void ReaderTest::indexTakesPagesLargerThanItsQueue() {
    // Six pages of over 2.1 MB each (300000 times the 7 bytes of "filler "). Each ends with its
    // own word, unique1 to unique6.
    std::vector<CraftedEntry> entries;
    QByteArray filler;
    for (int i = 0; i < 300000; ++i) filler += "filler ";
    for (int i = 1; i <= 6; ++i)
        entries.push_back({"P" + std::to_string(i) + ".HTM", "<title>Big " + QByteArray::number(i) +
                                                                 "</title><p>" + filler + "unique" +
                                                                 QByteArray::number(i)});
    const QString book = Craft("bigpages", entries);
    // The index is built straight on a ContainerReader over the file, without a window. Build
    // returns only when done, so Ready holds right after it. The stop flag is never set.
    quobel::ContainerReader reader(
        std::make_shared<quobel::HostRandomAccessFile>(book.toStdString()));
    SearchIndex index;
    std::atomic<bool> stop{false};
    index.Build(reader, stop);
    QVERIFY(index.Ready());
    QCOMPARE(index.LastTimings().pages, 6);
    QCOMPARE(index.Find("filler").total, 6);
    for (int i = 1; i <= 6; ++i) {
        // Each unique word is found on exactly one page with the right title, so no page was lost
        // or mixed with another.
        const SearchIndex::Results r = index.Find("unique" + QString::number(i) + " ");
        QCOMPARE(r.total, 1);
        QCOMPARE(r.hits.at(0).title, "Big " + QString::number(i));
    }
}

// Opens the book with a help topic as the second argument. The last '|' field picks the topic page
// by its number (20 gives topic20.htm), and an optional #anchor scrolls to that element. An
// unknown number falls back to the start page, and a book named in Windows form on drive Z is
// found too.
void ReaderTest::helpTopicSelectsItsPage() {
    const QString book = Build(site_, "index.htm", "HELP", {});
    struct Case {
        QString book;
        QString topic;
        QString title;
        bool scrolled;
    } cases[] = {
        {book, "!1|2|3|20#sec", "Topic twenty", true},
        {book, "!1|2|3|20", "Topic twenty", false},
        {book, "!1|2|3|4", "Topic four", false},  // TOPIC4.HTML: .HTML and any case
        {book, "!1|2|3|99", "Fixture home", false},
        // A help file named in Windows form, as the authoring program names it.
        {"Z:" + QString(book).replace('/', '\\'), "!1|2|3|20#sec", "Topic twenty", true},
    };
    for (const Case& c : cases) {
        OpenResult r = Open({c.book, c.topic});
        QVERIFY2(r.window, qPrintable(c.topic));
        QVERIFY2(WaitForTitle(*r.window, c.title), qPrintable(c.topic));
        // A scrolled page is past the 4000-pixel block before #sec. An unscrolled one stays at the
        // top.
        if (c.scrolled)
            QVERIFY(WaitFor([&] { return Js(*r.window, "window.scrollY").toInt() > 3000; }, 5000));
        else
            QCOMPARE(Js(*r.window, "window.scrollY").toInt(), 0);
    }
}

// Stand-alone outputs: the default one begins with the Windows reader, and --linux-exe begins with
// this reader's own ELF file. Either is followed by the book. --check prints the start page's
// title on standard output, whether given a book, a stand-alone program, or run from the
// stand-alone itself.
void ReaderTest::programOpensQbkAndStandAloneExe() {
    const QString demo = QString(QUOBEL_SOURCE_DIR) + "/examples/demo/site";
    // A stand-alone output begins with the Windows reader, or with qbkview on request.
    const QString windowsExe = Build(demo, "index.htm", "book", {"OutputType=0"});
    const QString linuxExe =
        Build(demo, "index.htm", "linuxbook", {"OutputType=0"}, {"--linux-exe"});
    QVERIFY(windowsExe.endsWith(".exe"));
    QVERIFY(linuxExe.endsWith(".exe"));
    QVERIFY(QFileInfo(linuxExe).isExecutable());
    auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray windowsBytes = bytes(windowsExe), linuxBytes = bytes(linuxExe);
    QCOMPARE(windowsBytes.left(2), QByteArray("MZ"));
    QVERIFY(windowsBytes.startsWith(bytes(QUOBEL_BUILD_DIR "/QbkView.exe")));
    const QByteArray reader = bytes(QBKVIEW_EXE);
    QCOMPARE(reader.left(4), QByteArray::fromHex("7f454c46"));  // an ELF program
    // The Linux output is the reader's file byte for byte, followed by more bytes, the book.
    QVERIFY(linuxBytes.size() > reader.size() && linuxBytes.startsWith(reader));
    struct Case {
        QString program;
        QStringList args;
    } cases[] = {
        {QBKVIEW_EXE, {"--check", demo_}},
        {QBKVIEW_EXE, {"--check", linuxExe}},
        {linuxExe, {"--check"}},                 // the Linux stand-alone runs itself
        {QBKVIEW_EXE, {"--check", windowsExe}},  // the Windows program is read here
    };
    for (const Case& c : cases) {
        const Run run = RunProgram(c.program, c.args);
        QVERIFY2(run.code == 0, qPrintable(c.program + " " + c.args.join(' ') + ": " + run.err));
        QCOMPARE(run.out.trimmed(), QString("Quobel demo - Home"));
    }
    // The reader alone has no book; wrong usage is told as such.
    const Run alone = RunProgram(QBKVIEW_EXE, {"--check"});
    // The reader with no book and no argument ends with code 1. An unknown option gives 2, and
    // --help gives 0.
    QCOMPARE(alone.code, 1);
    QVERIFY2(alone.err.contains("No book is appended to this program."), qPrintable(alone.err));
    QCOMPARE(RunProgram(QBKVIEW_EXE, {"--bogus"}).code, 2);
    QCOMPARE(RunProgram(QBKVIEW_EXE, {"--help"}).code, 0);
}

// Damaged copies of the demo book, each checked with --check. Every one must end with code 1 and a
// message naming the damage, as must a folder given as the book.
void ReaderTest::damagedBooksExitWithTheirMessage() {
    QFile f(demo_);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    // Bytes 7 to 16, after the 7-byte marker, hold the table offset as ten digits.
    const int tableOffset = good.mid(7, 10).toInt();
    auto flipped = [&](int at) {
        QByteArray b = good;
        // XOR with 0x20 flips one bit, which is enough to break a checksum. Offset 50 lies in the
        // settings block, tableOffset + 5 in the file table, and 450 in the first archive, which
        // starts after the 402 header bytes.
        b[at] = static_cast<char>(b[at] ^ 0x20);
        return b;
    };
    QByteArray outOfRange = good;
    // The ten offset digits are replaced with 5, which lies inside the header.
    outOfRange.replace(7, 10, "0000000005");
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"truncated", good.left(good.size() - 100), "The file is truncated"},
        {"header", flipped(50), "The header checksum does not match"},
        {"table", flipped(tableOffset + 5), "The file table checksum does not match"},
        {"entry", flipped(450), "Entry 1 (QMARK.GIF): the checksum does not match"},
        {"offset out of range", outOfRange, "The table offset 5 lies outside the container"},
        {"empty", QByteArray(), "The file is too small to be a container (0 bytes)"},
    };
    // Every case is written to the same path, replacing the previous damaged file.
    for (const Case& c : cases) {
        const QString path = QString::fromStdString(dir_->path()) + "/damaged.qbk";
        WriteFile(path, c.bytes);
        const Run run = RunProgram(QBKVIEW_EXE, {"--check", path});
        QVERIFY2(run.code == 1, c.what);
        QVERIFY2(run.err.contains(c.message), qPrintable(QString(c.what) + ": " + run.err));
    }
    const Run folder = RunProgram(QBKVIEW_EXE, {"--check", QString::fromStdString(dir_->path())});
    QCOMPARE(folder.code, 1);
    QVERIFY2(folder.err.contains("This is a folder, not a file"), qPrintable(folder.err));
}

}  // namespace qbkview::test

namespace qbkview::test {

namespace {

// The object name of the first visible top-level dialog, or an empty string, for failure messages.
QString VisibleScriptDialog() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && qobject_cast<QDialog*>(top)) return top->objectName();
    return QString();
}

// The first visible top-level dialog, or null when none is shown.
QDialog* TopDialog() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && qobject_cast<QDialog*>(top)) return qobject_cast<QDialog*>(top);
    return nullptr;
}

// The peak of the resident set of this process since the last reset (the reader's own
// process: the scheme handler that unpacks entries runs here).
qint64 PeakResidentKiB(bool reset) {
    // On Linux, writing 5 to clear_refs resets the peak resident size that VmHWM reports. If the
    // file cannot be opened, the peak is not reset.
    if (reset) {
        QFile clear("/proc/self/clear_refs");
        if (clear.open(QIODevice::WriteOnly)) clear.write("5");
    }
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    // The VmHWM line gives the peak in kB, and the first word after the label is the number. The
    // result is -1 when the status file or the line is missing.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

}  // namespace

// Writes a crafted book into the temporary folder under the given name. Returns an empty string
// when it cannot be written.
QString ReaderTest::Craft(const QString& name, const std::vector<CraftedEntry>& entries,
                          const CraftedSettings& settings) {
    const QString path = QString::fromStdString(dir_->path()) + "/" + name + ".qbk";
    return WriteCraftedBook(path, entries, settings) ? path : QString();
}

// Links leave for the desktop only after the person's own click. Scripted navigations, clicks,
// form posts, window.open, frames and refreshes hand nothing over. Of the clicked links, only web,
// mail and the extra file (entry 4, SONG.WAV, allowed without asking) are handed over.
void ReaderTest::onlyThePersonsClickHandsLinksToTheDesktop() {
    const QByteArray page =
        "<!DOCTYPE html><title>Hostile</title><p>"
        "<a href=\"https://example.org/web\">web</a> <a href=\"mailto:a@example.org\">mail</a> "
        "<a href=\"smb://host/share\">smb</a> <a href=\"tel:123\">tel</a> "
        "<a href=\"sftp://host/x\">sftp</a> <a href=\"?4\">song</a>";
    const QString book =
        Craft("hostile",
              {{"INDEX.HTM", page},
               {"B.HTM", "<title>B</title>b"},
               {"SONG.WAV", "RIFF....WAVE"},
               {"TOP.HTM", "<script>top.location='https://example.org/top'</script>"},
               {"GO.HTM",
                "<meta http-equiv=refresh content=\"0;url=https://"
                "example.org/refresh\">"}},
              {{"OpenWithoutAsking", "1"}});
    OpenResult r = Open({book});
    QVERIFY(r.window);
    ReaderWindow& w = *r.window;
    QVERIFY(WaitForTitle(w, "Hostile"));
    std::vector<QUrl> opened;
    w.openExternally = [&](const QUrl& url) {
        opened.push_back(url);
        return true;
    };
    // What a script, a frame or a refresh does without the person: nothing reaches the desktop.
    const char* scripted[] = {
        "location.href='https://example.org/?data'",
        "for(var i=0;i<50;i++) location.href='https://example.org/'+i",
        "var a=document.createElement('a'); a.href='https://example.org/a';"
        "document.body.appendChild(a); a.click()",
        "document.querySelector('a').click()",
        "var f=document.createElement('form'); f.action='https://example.org/f';"
        "document.body.appendChild(f); f.submit()",
        "window.open('https://example.org/w')",
        "location='?4'",  // the extra file, which the book lets open without a question
        "var i=document.createElement('iframe'); i.src='?5'; document.body.appendChild(i)",
        "var i=document.createElement('iframe'); i.src='?6'; document.body.appendChild(i)",
        "Array.from(document.links).forEach(function(a){a.click()})",
    };
    // Each script gets 1.5 s to act. If it moved the view, Home returns to the link page before
    // the next script.
    for (const char* script : scripted) {
        Js(w, QString(script) + "; 0");
        QTest::qWait(1500);
        QVERIFY2(opened.empty(), qPrintable(QString(script) + " opened " +
                                            (opened.empty() ? QString() : opened[0].toString())));
        if (w.View()->page()->title() != "Hostile") {
            w.findChild<QAction*>("actHome")->trigger();
            QVERIFY(WaitForTitle(w, "Hostile"));
        }
    }
    // The person's own clicks: web and mail links and the listed extra file, no other scheme.
    struct Click {
        const char* link;
        const char* opens;  // the URL handed over, a file ending so, or nothing
    } clicks[] = {
        {"web", "https://example.org/web"},
        {"smb", nullptr},
        {"mail", "mailto:a@example.org"},
        {"tel", nullptr},
        {"song", "-SONG.WAV"},
        {"sftp", nullptr},
    };
    // The list of opened links is cleared before each click, so each check sees only what that
    // click handed over.
    for (const Click& c : clicks) {
        opened.clear();
        QVERIFY(ClickLink(w, c.link));
        // The 1.5 s wait bounds the check for links that must not open. Links that do open must
        // hand over exactly one URL, matched by its ending.
        const bool any = WaitFor([&] { return !opened.empty(); }, 1500);
        QVERIFY2(any == (c.opens != nullptr), c.link);
        if (any) {
            QCOMPARE(opened.size(), size_t(1));
            QVERIFY2(opened[0].toString().endsWith(c.opens), qPrintable(opened[0].toString()));
        }
        QTest::qWait(1100);  // what the click allowed has lapsed
    }
    QCOMPARE(w.View()->page()->title(), QString("Hostile"));
}

// Rows: the book's language number, whether its status bar is shown, and the text the refusal must
// show.
void ReaderTest::aRefusedExternalLinkSaysWhy_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("statusBar");
    QTest::addColumn<QString>("said");
    QTest::newRow("English, status bar")
        << "0" << true << "This book does not open links to the internet or to e-mail.";
    QTest::newRow("German, status bar")
        << "1" << true << "Dieses Buch öffnet keine Links ins Internet oder zu E-Mail.";
    QTest::newRow("English, no status bar")
        << "0" << false << "This book does not open links to the internet or to e-mail.";
}

// The person clicks a web or mail link in a book that forbids them: nothing is opened, and
// the status bar (or, when the book hides it, a tip at the pointer) says why.
void ReaderTest::aRefusedExternalLinkSaysWhy() {
    QFETCH(QString, language);
    QFETCH(bool, statusBar);
    QFETCH(QString, said);
    // The book's name includes the language and status bar, so each row writes its own file.
    // StatusBar "0" shows the bar, as in the options table.
    const QString book =
        Craft("nolinks" + language + (statusBar ? "s" : ""),
              {{"INDEX.HTM",
                "<title>Links</title><p><a href=\"https://example.org/\">web</a> "
                "<a href=\"mailto:a@example.org\">mail</a> <a href=\"?3\">inside</a>"},
               {"B.HTM", "<title>B</title>b"}},
              {{"NoExternalLinks", "1"},
               {"OutputLanguage", language.toStdString()},
               {"StatusBar", statusBar ? "0" : "1"}});
    OpenResult r = Open({book});
    QVERIFY(r.window);
    ReaderWindow& w = *r.window;
    QVERIFY(WaitForTitle(w, "Links"));
    std::vector<QUrl> opened;
    w.openExternally = [&](const QUrl& url) {
        opened.push_back(url);
        return true;
    };
    auto* bar = w.findChild<QStatusBar*>("sbStatus");
    QVERIFY(bar);
    QCOMPARE(bar->isVisible(), statusBar);
    for (const char* link : {"web", "mail"}) {
        // The message and the tip are cleared before each click, so one left from the last click
        // cannot satisfy the wait.
        bar->clearMessage();
        QToolTip::hideText();
        QVERIFY(ClickLink(w, link));
        if (statusBar)
            QVERIFY2(WaitFor([&] { return bar->currentMessage() == said; }, 3000),
                     qPrintable(bar->currentMessage()));
        else
            QVERIFY2(
                WaitFor([&] { return QToolTip::isVisible() && QToolTip::text() == said; }, 3000),
                qPrintable(QToolTip::text()));
        QVERIFY(opened.empty());
        QTest::qWait(1100);  // what the click allowed has lapsed
    }
    // A link inside the book is followed as ever, and says nothing of the kind.
    bar->clearMessage();
    QVERIFY(ClickLink(w, "inside"));
    QVERIFY(WaitForTitle(w, "B"));
    QVERIFY(bar->currentMessage() != said);
}

// A page of the book reads another entry by fetch() and by XMLHttpRequest, asynchronous and
// synchronous; a fetch() leaving the book still reaches nothing.
void ReaderTest::fetchAndXhrReachTheBooksOwnEntries() {
    // The page script records in got the result of fetch as text, fetch as JSON, an asynchronous
    // and a synchronous XMLHttpRequest, and a fetch to the web. ?3 is DATA.TXT and ?4 is
    // DATA.JSON, since entry 1 is the brand mark and INDEX.HTM is entry 2.
    const QByteArray page =
        "<!DOCTYPE html><title>Reads</title><script>"
        "var got = {};"
        "fetch('?3').then(function (r) { got.status = r.status; got.type = "
        "r.headers.get('content-type'); return r.text(); })"
        ".then(function (t) { got.fetch = t; }, function (e) { got.fetch = 'failed: ' + e; });"
        "fetch(new Request('?4')).then(function (r) { return r.json(); })"
        ".then(function (j) { got.json = j.word; }, function (e) { got.json = 'failed: ' + e; });"
        "var a = new XMLHttpRequest(); a.open('GET', '?3'); a.onload = function () { got.xhr = "
        "a.responseText; }; a.onerror = function () { got.xhr = 'failed'; }; a.send();"
        "var s = new XMLHttpRequest(); s.open('GET', '?3', false); s.send(); got.sync = "
        "s.responseText;"
        "fetch('https://example.org/').then(function () { got.web = 'fetched'; }, "
        "function () { got.web = 'refused'; });"
        "</script><p>reads";
    const QString book = Craft("fetches", {{"INDEX.HTM", page},
                                           {"DATA.TXT", "from the book"},
                                           {"DATA.JSON", "{\"word\": \"json\"}"}});
    OpenResult r = Open({book});
    QVERIFY(r.window);
    ReaderWindow& w = *r.window;
    QVERIFY(WaitForTitle(w, "Reads"));
    // The test waits until all five results are set, whether each succeeded or failed.
    QVERIFY(WaitFor([&] {
        return Js(w, "!!(got.fetch && got.json && got.xhr && got.sync && got.web)").toBool();
    }));
    QCOMPARE(Js(w, "got.fetch").toString(), QString("from the book"));
    QCOMPARE(Js(w, "got.status").toInt(), 200);
    // The .TXT entry is served as text/plain, possibly with a charset after it.
    QVERIFY(Js(w, "got.type").toString().startsWith("text/plain"));
    QCOMPARE(Js(w, "got.json").toString(), QString("json"));
    QCOMPARE(Js(w, "got.xhr").toString(), QString("from the book"));
    QCOMPARE(Js(w, "got.sync").toString(), QString("from the book"));
    QCOMPARE(Js(w, "got.web").toString(), QString("refused"));
}

// Extra files: each name reaches the question as plain text, decoded from Windows-1252 or from
// UTF-8, with line breaks shown as '_'. Names whose final extension is not on the list get no
// question and open nothing. Only a Yes hands the file over.
void ReaderTest::extraFilesOfListedTypesWithTheirNamesAsPlainText() {
    struct Case {
        const char* name;   // as the file table holds it (Windows-1252)
        const char* shown;  // in the question (UTF-8), or nothing when no question is asked
        bool yes;           // the person's answer
    } cases[] = {
        {"<b>SONG</b>.WAV", "<b>SONG</b>.WAV", false},
        {"X.WAV<font style=\"font-size:1px\">.DESKTOP", nullptr, false},
        {"RUN-ME.SH", nullptr, false},
        {"SETUP.EXE", nullptr, false},
        {"AUTOSTART.DESKTOP", nullptr, false},
        {"CAF\xc9.WAV", "CAF\xc3\x89.WAV", false},          // Windows-1252
        {"M\xc3\x9cLLER.PDF", "M\xc3\x9cLLER.PDF", false},  // UTF-8, as a build here writes it
        {"A\n\n\n.PDF", "A___.PDF", false},
        {"PAPER.PDF", "PAPER.PDF", true},
    };
    QByteArray page = "<!DOCTYPE html><title>Extras</title>";
    std::vector<CraftedEntry> entries{{"INDEX.HTM", {}}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Link i goes to entry i + 3, since entry 1 is the brand mark and entry 2 is this page.
        page += QString("<p><a href=\"?%1\">file%2</a>").arg(i + 3).arg(i).toUtf8();
        entries.push_back({cases[i].name, "%PDF-1.4 or RIFF"});
    }
    // The page is filled in last, once every link is known.
    entries[0].data = page;
    const QString book = Craft("extras", entries);
    OpenResult r = Open({book});
    QVERIFY(r.window);
    ReaderWindow& w = *r.window;
    QVERIFY(WaitForTitle(w, "Extras"));
    std::vector<QUrl> opened;
    w.openExternally = [&](const QUrl& url) {
        opened.push_back(url);
        return true;
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        opened.clear();
        QString text;
        Qt::TextFormat format = Qt::AutoText;
        // The answer records the question's text and format, then clicks Yes or No as the row
        // says.
        ModalAnswers answers({[&](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            if (!box) return;
            text = box->text();
            format = box->textFormat();
            box->button(c.yes ? QMessageBox::Yes : QMessageBox::No)->click();
        }});
        QVERIFY(ClickLink(w, QString("file%1").arg(i)));
        QTest::qWait(1500);
        // A question must appear exactly when the row names what it shows.
        QVERIFY2((answers.answered() == 1) == (c.shown != nullptr), c.name);
        if (c.shown) {
            QVERIFY2(text.contains("'" + QString::fromUtf8(c.shown) + "'"), qPrintable(text));
            QCOMPARE(format, Qt::PlainText);
        }
        QCOMPARE(opened.size(), size_t(c.yes ? 1 : 0));
        if (c.yes) QVERIFY(opened[0].toLocalFile().endsWith("-PAPER.PDF"));
    }
}

// Downloads: three scripted ones and the person's click on a download link each reach the engine
// as a request. None of them saves a file or asks where to save.
void ReaderTest::pagesCannotStartDownloads() {
    const QString book = Craft("downloads",
                               {{"INDEX.HTM",
                                 "<!DOCTYPE html><title>Downloads</title>"
                                 "<a href=\"?3\" download=\"autostart.desktop\">get</a>"},
                                {"RUN.TXT", "echo owned"}},
                               {{"NoSaveImage", "0"}});
    OpenResult r = Open({book});
    QVERIFY(r.window);
    ReaderWindow& w = *r.window;
    QVERIFY(WaitForTitle(w, "Downloads"));
    const QString folder = QString::fromStdString(dir_->path()) + "/downloads";
    QVERIFY(QDir().mkpath(folder));
    QWebEngineProfile* profile = w.View()->page()->profile();
    // The downloads go to an empty folder, so any saved file would appear in the listing at the
    // end.
    profile->setDownloadPath(folder);
    int requested = 0;
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, &w,
                     [&](QWebEngineDownloadRequest*) { ++requested; });
    bool asked = false;
    w.chooseSaveFile = [&](const QString&) {
        asked = true;
        return folder + "/chosen";
    };
    const char* scripted[] = {
        "var a=document.createElement('a'); a.href=URL.createObjectURL(new Blob(['echo owned'],"
        "{type:'application/octet-stream'})); a.download='.bashrc'; document.body.appendChild(a);"
        "a.click()",
        "document.querySelector('a').click()",
        "var i=document.createElement('iframe'); i.src='data:application/octet-stream,run';"
        "document.body.appendChild(i)",
    };
    for (const char* script : scripted) {
        const int before = requested;
        Js(w, QString(script) + "; 0");
        // Each script must lead to a request. The empty folder then shows that the request was
        // refused, not that none was made.
        QVERIFY2(WaitFor([&] { return requested > before; }, 5000), script);
        QTest::qWait(500);
    }
    // Also the person's click on a download link: only "Save image" saves, through a dialog.
    QVERIFY(ClickLink(w, "get"));
    // The three scripted requests plus the click make four.
    QVERIFY(WaitFor([&] { return requested == 4; }, 5000));
    QTest::qWait(1000);
    QVERIFY(!asked);
    // Hidden files are listed too, so a saved .bashrc would show.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Rows: a peer connection made from the page and from a fresh iframe's window. Each names a STUN
// server at %1, which becomes the port of a local UDP listener.
void ReaderTest::noUdpLeavesTheReader_data() {
    QTest::addColumn<QString>("script");
    const QString open =
        "try{var pc=new P({iceServers:[{urls:'stun:127.0.0.1:%1'}]}); pc.createDataChannel('x');"
        "pc.createOffer().then(function(o){return pc.setLocalDescription(o);});"
        "window.kept=pc;}catch(e){}";
    QTest::newRow("page") << "var P=window.RTCPeerConnection;" + open;
    QTest::newRow("a fresh frame's")
        << "var f=document.createElement('iframe'); document.body.appendChild(f);"
           "var P=f.contentWindow.RTCPeerConnection||f.contentWindow.webkitRTCPeerConnection;" +
               open;
}

// A local UDP socket listens on a free port. If any packet from the page's WebRTC reaches it
// within four seconds, the test fails.
void ReaderTest::noUdpLeavesTheReader() {
    QFETCH(QString, script);
    QUdpSocket listener;
    QVERIFY(listener.bind(QHostAddress::LocalHost, 0));
    const QString book = Craft("webrtc", {{"INDEX.HTM", "<!DOCTYPE html><title>RTC</title>x"}},
                               {{"NoExternalLinks", "1"}});
    OpenResult r = Open({book});
    QVERIFY(r.window);
    ReaderWindow& w = *r.window;
    QVERIFY(WaitForTitle(w, "RTC"));
    Js(w, script.arg(listener.localPort()) + "; 0");
    QTest::qWait(4000);
    QVERIFY2(!listener.hasPendingDatagrams(),
             qPrintable(QString("%1 bytes arrived").arg(listener.pendingDatagramSize())));
}

// Rows: a script that opens alert, confirm or prompt in an endless loop, and whether the book has
// an end password.
void ReaderTest::scriptDialogsCannotKeepTheReaderOpen_data() {
    QTest::addColumn<QString>("loop");
    QTest::addColumn<bool>("endPassword");
    QTest::newRow("alert") << "for(;;) alert('again')" << false;
    QTest::newRow("confirm, end password") << "for(;;) confirm('again?')" << true;
    QTest::newRow("prompt") << "for(;;) prompt('again?', 'x')" << false;
}

void ReaderTest::scriptDialogsCannotKeepTheReaderOpen() {
    QFETCH(QString, loop);
    QFETCH(bool, endPassword);
    CraftedSettings settings;
    if (endPassword) settings = {{"EndPasswordOn", "1"}, {"EndPassword", "Ende"}};
    const QString book =
        Craft("dialogs", {{"INDEX.HTM", "<!DOCTYPE html><title>Dialogs</title>x"}}, settings);
    OpenResult r = Open({book});
    QVERIFY(r.window);
    ReaderWindow& w = *r.window;
    QVERIFY(WaitForTitle(w, "Dialogs"));
    // The dialogs run event loops of their own: answer them from a timer, as a person would.
    // The first is answered (a second follows at once), the second gets Ctrl+Q.
    ModalAnswers answers({TypeAndEnter("Ende")});  // the end password, when asked
    int step = 0;
    // Guarded: the next dialog can be made at the address of the one just deleted.
    QPointer<QDialog> last;
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
        QDialog* dialog = TopDialog();
        // The timer passes over the password dialog (ModalAnswers answers it), the dialog it
        // already handled, and everything after its second step.
        if (!dialog || dialog == last || dialog->objectName() == "dlgPassword" || step > 1) return;
        last = dialog;
        // Step 0 answers the first dialog with Return. Step 1 sends Ctrl+Q to the next one, which
        // must end the reader while the loop keeps opening dialogs.
        if (step++ == 0)
            QTest::keyClick(dialog, Qt::Key_Return);
        else
            QTest::keyClick(dialog, Qt::Key_Q, Qt::ControlModifier);
    });
    // The timer checks for a new dialog every 100 ms.
    person.start(100);
    // The loop starts from a timer in the page, so this call returns before the first dialog
    // opens.
    Js(w, "setTimeout(function(){" + loop + "}, 0); 0");
    QVERIFY2(WaitFor([&] { return !w.isVisible(); }, 10000),
             qPrintable(QString("step %1, %2").arg(step).arg(VisibleScriptDialog())));
    QCOMPARE(step, 2);
    // The end password is asked once when the book has one, and never otherwise.
    QCOMPARE(answers.answered(), size_t(endPassword ? 1 : 0));
}

// A fixed window of 9999 by 9999 must be made to fit the screen's available area while keeping a
// fixed size.
void ReaderTest::windowFitsTheScreen() {
    const QString book = Craft("huge", {{"INDEX.HTM", "<!DOCTYPE html><title>Huge</title>x"}},
                               {{"WindowMode", "2"},
                                {"WindowWidth", "9999"},
                                {"WindowHeight", "9999"},
                                {"FixedBorder", "0"}});
    OpenResult r = Open({book});
    QVERIFY(r.window);
    ReaderWindow& w = *r.window;
    QVERIFY(WaitForTitle(w, "Huge"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(screen.contains(w.frameGeometry()), qPrintable(QString("%1x%2 on %3x%4")
                                                                .arg(w.frameGeometry().width())
                                                                .arg(w.frameGeometry().height())
                                                                .arg(screen.width())
                                                                .arg(screen.height())));
    QCOMPARE(w.minimumSize(), w.maximumSize());  // still fixed, as the book asks
}

// Crafted books under --check: each run must end within 30 s. It ends either with code 0 and the
// title on standard output, or with code 1 and the entry's name on standard error. Entry numbers
// count the brand mark, so the first crafted entry is Entry 2, and a Windows-1252 name is shown in
// UTF-8.
void ReaderTest::checkEndsOnEveryCraftedBook() {
    const QByteArray page = "<!DOCTYPE html><title>Checked</title>x";
    struct Case {
        const char* what;
        std::vector<CraftedEntry> entries;
        CraftedSettings settings;
        int code;
        const char* says;  // on standard output (code 0) or standard error
    } cases[] = {
        {"sound", {{"INDEX.HTM", page}}, {}, 0, "Checked"},
        {"start password",
         {{"INDEX.HTM", page}},
         {{"StartPasswordOn", "1"}, {"StartPassword", "Sesam"}},
         0,
         "Checked"},
        {"a sound as start entry",
         {{"CHIME.WAV", "RIFF"}},
         {{"OpenWithoutAsking", "0"}},
         1,
         "Entry 2 (CHIME.WAV)"},
        {"alert on the start page",
         {{"INDEX.HTM", page + "<script>alert('hi'); confirm('sure?')</script>"}},
         {},
         0,
         "Checked"},
        {"start page does not unpack",
         {{"INDEX.HTM", page, 0, true}, {"B.HTM", page}},
         {},
         1,
         "Entry 2 (INDEX.HTM)"},
        {"a later entry does not unpack",
         {{"INDEX.HTM", page}, {"B.HTM", page, 0, true}},
         {},
         1,
         "Entry 3 (B.HTM)"},
        {"an entry named in Windows-1252 does not unpack",
         {{"INDEX.HTM", page}, {"\xc4RGER.HTM", page, 0, true}},
         {},
         1,
         "Entry 3 (\xc3\x84RGER.HTM)"},
    };
    for (const Case& c : cases) {
        const QString book = Craft("check", c.entries, c.settings);
        QElapsedTimer t;
        t.start();
        const Run run = RunProgram(QBKVIEW_EXE, {"--check", book});
        // The elapsed time is checked first, so a run that hangs until it is stopped fails on this
        // line.
        QVERIFY2(t.elapsed() < 30000, c.what);
        QVERIFY2(run.code == c.code, qPrintable(QString(c.what) + ": " + run.err));
        QVERIFY2((c.code == 0 ? run.out : run.err).contains(QString::fromUtf8(c.says)),
                 qPrintable(QString(c.what) + ": " + run.out + run.err));
    }
}

// Rows: two or six BMP members of 255 MiB of zeros each.
void ReaderTest::inflatingEntriesStayWithinThePageBudget_data() {
    QTest::addColumn<int>("images");
    QTest::newRow("two images of 255 MiB") << 2;
    QTest::newRow("six images of 255 MiB") << 6;
}

void ReaderTest::inflatingEntriesStayWithinThePageBudget() {
    QFETCH(int, images);
    QByteArray page = "<!DOCTYPE html><title>Bomb</title>";
    std::vector<CraftedEntry> entries{{"INDEX.HTM", {}}};
    for (int i = 0; i < images; ++i) {
        page += QString("<img src=\"?%1\">").arg(i + 3).toUtf8();
        // Each image is entry i + 3 and holds 255u << 20 zero bytes, which Deflate never holds in
        // memory at once.
        entries.push_back({QString("I%1.BMP").arg(i).toStdString(), {}, 255u << 20});
    }
    entries[0].data = page + "<p>text";
    const QString book = Craft("bomb", entries);
    // The whole book stays under 4 MiB, however large its members unpack.
    QVERIFY(QFileInfo(book).size() < 4 << 20);
    // The peak is reset before opening, so the difference below measures the page's loading alone.
    const qint64 before = PeakResidentKiB(true);
    OpenResult r = Open({book});
    QVERIFY(r.window);
    ReaderWindow& w = *r.window;
    QVERIFY(WaitForTitle(w, "Bomb"));
    QVERIFY(WaitFor([&] {
        return Js(w, "Array.from(document.images).every(function(i){return i.complete;})").toBool();
    }));
    // Both values are in KiB, so the bound below is 300 MiB.
    const qint64 grown = PeakResidentKiB(false) - before;
    // The page's budget (128 MiB) and the engine's own needs, far below one image unpacked
    // twice.
    QVERIFY2(grown < 300 * 1024, qPrintable(QString("peak grew by %1 MiB").arg(grown / 1024)));
    // The status bar says that the page is beyond its budget.
    QCOMPARE(w.statusBar()->currentMessage(),
             QString("This page needs more memory than the reader allows a page; it is not "
                     "shown in full."));
    // The page itself is shown; only what is beyond the budget is not.
    QVERIFY(Js(w, "document.body.innerText").toString().contains("text"));
}

// The same checks run for each name: a Windows-1252 name, the same name in UTF-8, and a third
// given as bytes. Each must show as the UTF-8 text in the row.
void ReaderTest::entryNamesShowAsTheirBytesMean() {
    // UTF-8 names (books built here) and Windows-1252 names (older books) on every surface
    // that shows a name: the status bar over a link, a page without a title in the search
    // results, and the message of an entry that does not unpack.
    struct Case {
        const char* name;   // as the file table holds it
        const char* shown;  // UTF-8
    } cases[] = {
        {"GR\xdcN.HTM", "GR\xc3\x9cN.HTM"},
        {"GR\xc3\x9cN.HTM", "GR\xc3\x9cN.HTM"},
        {"\xc9T\xc9\xa0\x96.HTM", "\xc3\x89T\xc3\x89\xc2\xa0\xe2\x80\x93.HTM"},
    };
    for (const Case& c : cases) {
        const QString shown = QString::fromUtf8(c.shown);
        // Entry 3 holds the searchable word under the row's name. Entry 4, named X plus the same
        // name, does not unpack.
        const QString book =
            Craft("names",
                  {{"INDEX.HTM",
                    "<!DOCTYPE html><title>Names</title><a href=\"?3\" style=\"display:block;"
                    "height:60px\">named</a><a href=\"?4\">broken</a>"},
                   {c.name, "<p>zeppelin"},
                   {std::string("X") + c.name, "x", 0, true}},
                  {{"FullTextSearch", "0"}});
        OpenResult r = Open({book});
        QVERIFY(r.window);
        ReaderWindow& w = *r.window;
        QVERIFY(WaitForTitle(w, "Names"));
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY2(WaitFor(
                     [&] {
                         // The pointer moves away and back on each try, so hovering the link near
                         // y 30 is reported anew until the status bar shows the name.
                         QTest::mouseMove(w.View()->focusProxy(), QPoint(20, 150));
                         QTest::mouseMove(w.View()->focusProxy(), QPoint(20, 30));
                         return w.statusBar()->currentMessage() == shown;
                     },
                     5000),
                 qPrintable(w.statusBar()->currentMessage()));
        QVERIFY(WaitFor([&] { return w.Index().Ready(); }));
        w.RunSearch("zeppelin");
        QVERIFY(WaitForTitle(w, "Search results for zeppelin"));
        QCOMPARE(Js(w, "document.querySelector('li a').textContent").toString(), shown);
        // Entry 4 does not unpack, and the reader's page names it with its number and decoded
        // name.
        w.View()->load(QUrl("qbk://book/?4"));
        QVERIFY(WaitForTitle(w, "This page is not in the book."));
        const QString text = Js(w, "document.body.innerText").toString();
        QVERIFY2(text.contains("Entry 4 (X" + shown + ")"), qPrintable(text));
    }
}

// Book pages asked for with target=_blank, a named target or window.open load in the one view, and
// Back returns to the page with the link. A _blank web link is handed to the desktop on the
// person's click. A scripted window.open of the web or of nothing hands nothing over and leaves
// the view as it was.
void ReaderTest::newWindowsOpenInTheOneView() {
    const QString book = Craft(
        "windows", {{"INDEX.HTM",
                     "<!DOCTYPE html><title>Opener</title><p><a href=\"?3\" target=\"_blank\">"
                     "blank</a> <a href=\"?3#end\" target=\"other\">named</a> "
                     "<a href=\"https://example.org/blank\" target=\"_blank\">web</a>"},
                    {"B.HTM", "<!DOCTYPE html><title>Opened</title>b"}});
    OpenResult r = Open({book});
    QVERIFY(r.window);
    ReaderWindow& w = *r.window;
    QVERIFY(WaitForTitle(w, "Opener"));
    std::vector<QUrl> opened;
    w.openExternally = [&](const QUrl& url) {
        opened.push_back(url);
        return true;
    };
    struct Case {
        const char* what;
        const char* link;    // clicked by the person, or
        const char* script;  // run by the page
        const char* title;   // the view's page afterwards
        const char* handed;  // what went to the desktop
    } cases[] = {
        {"a target=_blank link to a book page", "blank", nullptr, "Opened", nullptr},
        {"a link to a named window", "named", nullptr, "Opened", nullptr},
        {"window.open of a book page", nullptr, "window.open('?3')", "Opened", nullptr},
        {"window.open of a book page, named", nullptr, "window.open('?3', 'x')", "Opened", nullptr},
        {"a target=_blank web link", "web", nullptr, "Opener", "https://example.org/blank"},
        {"window.open of a web page", nullptr, "window.open('https://example.org/s')", "Opener",
         nullptr},
        {"window.open of nothing", nullptr, "window.open('').document.write('x')", "Opener",
         nullptr},
    };
    for (const Case& c : cases) {
        opened.clear();
        if (c.link)
            QVERIFY2(ClickLink(w, c.link), c.what);
        else
            Js(w, QString(c.script) + "; 0");
        QVERIFY2(WaitForTitle(w, c.title), c.what);
        QTest::qWait(1000);
        QVERIFY2(w.View()->page()->title() == c.title, c.what);
        QVERIFY2(opened.size() == (c.handed ? 1u : 0u), c.what);
        if (c.handed) QCOMPARE(opened[0], QUrl(c.handed));
        auto* back = w.findChild<QAction*>("actBack");
        // When a book page opened, the link page is still in the history. Otherwise the view never
        // left the link page, whose text is checked instead.
        if (QString(c.title) == "Opened") {
            // The page with the link is still in the history: Back goes there.
            QVERIFY2(back->isEnabled(), c.what);
            back->trigger();
            QVERIFY2(WaitForTitle(w, "Opener"), c.what);
        } else {
            QVERIFY2(Js(w, "document.body.innerText").toString().contains("blank"), c.what);
        }
        QTest::qWait(1100);  // what the click allowed has lapsed
    }
}

namespace {

// Runs xdotool (a real X client, as a person's mouse is) and gives its output.
QString XDoTool(const QStringList& args) {
    QProcess p;
    p.start("xdotool", args);
    // Waits up to ten seconds, then returns whatever standard output was read, trimmed.
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

}  // namespace

// Rows: the signal sent to the reader process.
void ReaderTest::extraFilesGoWithTheReaderOnSignals_data() {
    QTest::addColumn<int>("number");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

// The reader runs as its own process under X, with a fake xdg-open and a TMPDIR of its own. A real
// click opens the extra file into a private folder under that TMPDIR. The signal must then end the
// reader normally with exit code 128 plus the signal number, with the folder removed.
void ReaderTest::extraFilesGoWithTheReaderOnSignals() {
    // The reader runs as its own process on an X display, where a real click opens a file.
    if (qEnvironmentVariableIsEmpty("DISPLAY") ||
        QStandardPaths::findExecutable("xdotool").isEmpty())
        QSKIP("needs an X display and xdotool: reader_x11_tests runs this under Xvfb");
    QFETCH(int, number);
    const QString book = Craft("signals",
                               {{"INDEX.HTM",
                                 "<!DOCTYPE html><title>Signals</title><a href=\"?3\" "
                                 "style=\"display:block;height:100vh\">song</a>"},
                                {"SONG.WAV", "RIFF....WAVE"}},
                               {{"OpenWithoutAsking", "1"}});
    const QString base = QString::fromStdString(dir_->path()) + "/signal" + QString::number(number);
    const QString tmp = base + "/tmp", bin = base + "/bin", record = base + "/opened";
    QVERIFY(QDir().mkpath(tmp) && QDir().mkpath(bin));
    // The desktop's opener, standing in for the real one: it notes what it was given.
    WriteFile(bin + "/xdg-open", ("#!/bin/sh\nprintf '%s' \"$1\" > '" + record + "'\n").toUtf8());
    // The fake opener writes its one argument, the file's URL, into record.
    QFile::setPermissions(bin + "/xdg-open", QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    QProcess reader;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", tmp);
    env.insert("PATH", bin + ":" + env.value("PATH"));
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("XDG_CURRENT_DESKTOP");
    env.remove("DESKTOP_SESSION");
    reader.setProcessEnvironment(env);
    reader.start(QBKVIEW_EXE, {book});
    QVERIFY(reader.waitForStarted());
    QString window;
    // Waits up to 30 s for a visible window whose title is exactly Signals, and keeps the first
    // match.
    QVERIFY(WaitFor(
        [&] {
            window =
                XDoTool({"search", "--onlyvisible", "--name", "^Signals$"}).section('\n', 0, 0);
            return !window.isEmpty();
        },
        30000));
    QTest::qWait(1000);
    // The link is 100vh tall, so a click at 200,200 inside the window lands on it.
    XDoTool({"mousemove", "--window", window, "200", "200", "click", "1"});
    QVERIFY2(WaitFor([&] { return QFileInfo(record).size() > 0; }, 15000),
             qPrintable(QString::fromUtf8(reader.readAllStandardError())));
    QFile r(record);
    QVERIFY(r.open(QIODevice::ReadOnly));
    const QString opened = QUrl(QString::fromUtf8(r.readAll())).toLocalFile();
    QVERIFY2(opened.endsWith("-SONG.WAV") && QFileInfo(opened).path().startsWith(tmp),
             qPrintable(opened));
    QVERIFY(QFileInfo::exists(opened));
    const QString folder = QFileInfo(opened).path();

    // The signal goes to the reader only after its file exists, so the folder's removal below is
    // measured.
    QCOMPARE(::kill(static_cast<pid_t>(reader.processId()), number), 0);
    QVERIFY(reader.waitForFinished(20000));
    QVERIFY2(!QFileInfo::exists(folder), qPrintable(folder));
    QCOMPARE(reader.exitStatus(), QProcess::NormalExit);
    // For SIGTERM (15) this is 143, returned as a normal exit rather than a death by signal.
    QCOMPARE(reader.exitCode(), 128 + number);
}

void ReaderTest::noCopyKeepsTextOutOfTheSelection_data() {
    QTest::addColumn<bool>("noCopy");
    QTest::newRow("copy allowed") << false;
    QTest::newRow("copy refused") << true;
}

// With NoCopy, selecting the words with the mouse must not put them into the X primary selection,
// and the application must not own it. Without NoCopy, the words arrive there.
void ReaderTest::noCopyKeepsTextOutOfTheSelection() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection())
        QSKIP("needs the X selection: reader_x11_tests runs this under Xvfb");
    QFETCH(bool, noCopy);
    const QString book = Craft(
        "selection", {{"INDEX.HTM", "<!DOCTYPE html><title>Selection</title><p>Secret words"}},
        {{"NoCopy", noCopy ? "1" : "0"}});
    clipboard->clear(QClipboard::Selection);
    OpenResult r = Open({book});
    QVERIFY(r.window);
    ReaderWindow& w = *r.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(WaitForTitle(w, "Selection"));
    // The person selects the words with the mouse: a double click on the first, then the
    // whole paragraph with a triple click.
    const QVariantList xy = Js(w,
                               "(function(){var r=document.querySelector('p')"
                               ".getBoundingClientRect();return [r.left+10,r.top+r.height/2];})()")
                                .toList();
    QCOMPARE(xy.size(), 2);
    const QPoint at(xy[0].toInt(), xy[1].toInt());
    QWidget* page = w.View()->focusProxy();
    QTest::mouseMove(page, at);
    QTest::mouseDClick(page, Qt::LeftButton, {}, at);
    // The last argument delays the click by 10 ms. Coming after the double click, it makes the
    // triple click that selects the paragraph.
    QTest::mouseClick(page, Qt::LeftButton, {}, at, 10);
    QVERIFY(WaitFor(
        [&] { return Js(w, "getSelection().toString()").toString().contains("Secret"); }, 5000));
    const bool arrived =
        WaitFor([&] { return clipboard->text(QClipboard::Selection).contains("Secret"); }, 3000);
    QVERIFY2(arrived == !noCopy, qPrintable(clipboard->text(QClipboard::Selection)));
    QCOMPARE(clipboard->ownsSelection(), !noCopy);
}

namespace {

// Bytes that differ from place to place, so that a piece shows where it was taken from.
QByteArray Pattern(int size) {
    QByteArray b(size, Qt::Uninitialized);
    // Byte i is (7i + i/251) mod 256, so nearby pieces differ. For example, i = 251 gives (1757 +
    // 1) mod 256 = 222.
    for (int i = 0; i < size; ++i) b[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    return b;
}

// The book's file, with the largest single read counted (the engine's IO thread reads too).
class CountingBookFile : public quobel::HostRandomAccessFile {
  public:
    using quobel::HostRandomAccessFile::HostRandomAccessFile;
    // Raises largestRead to n when n is larger. On failure, compare_exchange_weak reloads seen, so
    // the loop ends once the stored value is at least n.
    void ReadAt(uint64_t offset, size_t n, char* buf) const override {
        uint64_t seen = largestRead.load();
        while (n > seen && !largestRead.compare_exchange_weak(seen, n)) {
        }
        quobel::HostRandomAccessFile::ReadAt(offset, n, buf);
    }
    // mutable, so the const ReadAt can update it.
    mutable std::atomic<uint64_t> largestRead{0};
};

}  // namespace

// The window is built straight on a counting file, so the test can see the size of every read made
// while entries are served.
void ReaderTest::entriesStreamToTheEngine() {
    // An <img> of a member of 1 GiB, and a page script that reads a member of 100 MiB (into
    // the page's own process): the engine gets every byte of the one within the budget, and neither
    // the book's file nor the member is ever held whole, only pieces of a bounded size.
    const uint64_t big = 100u << 20;
    // The image is entry 4 (HUGE.BMP). The XMLHttpRequest below reads entry 3 (BIG.BIN), and the
    // range requests read entry 5 (TUNE.MP3).
    const QString book =
        Craft("stream", {{"INDEX.HTM", "<!DOCTYPE html><title>Stream</title><img src=\"?4\">"},
                         {"BIG.BIN", {}, big},
                         {"HUGE.BMP", {}, 1u << 30},
                         {"TUNE.MP3", Pattern(3 << 20)}});
    QVERIFY(QFileInfo(book).size() < 4 << 20);
    auto file = std::make_shared<CountingBookFile>(book.toStdString());
    auto reader = std::make_shared<quobel::ContainerReader>(file);
    // Reset after the reader opened the container, so only reads made while serving entries count.
    file->largestRead = 0;
    // Built from the reader and its parsed settings, without the path handling of Open.
    ReaderWindow w(reader, ParseBookSettings(reader->SettingsBlock()), "stream");
    w.Open({});
    QVERIFY(WaitForTitle(w, "Stream"));
    QVERIFY(Js(w, "document.images[0].complete").toBool());
    const qint64 before = PeakResidentKiB(true);
    Js(w,
       "var x=new XMLHttpRequest(); x.open('GET','?3'); x.responseType='arraybuffer';"
       "x.onload=function(){window.got=x.response.byteLength;};"
       "x.onerror=function(){window.got=-1;}; x.send(); 0");
    QVERIFY(WaitFor([&] { return !Js(w, "window.got").isNull(); }, 60000));
    QCOMPARE(Js(w, "window.got").toLongLong(), qint64(big));
    // The 1 GiB image exceeds the page budget, so it completes with no width.
    QVERIFY(Js(w, "document.images[0].complete && document.images[0].naturalWidth == 0").toBool());
    const ServedBytes& served = w.Entries().Served();
    // All 100 MiB reached the page, served in pieces of at most 1 MiB, and no read of the book's
    // file asked for more than 1 MiB.
    QVERIFY2(served.total >= big, qPrintable(QString::number(served.total)));
    QVERIFY2(served.largestPiece <= 1u << 20, qPrintable(QString::number(served.largestPiece)));
    QVERIFY2(file->largestRead <= 1u << 20, qPrintable(QString::number(file->largestRead)));
    // This process (the engine's browser side, where entries are unpacked) never held the
    // 100 MiB: the page's own process did.
    const qint64 grown = PeakResidentKiB(false) - before;
    QVERIFY2(grown < 32 * 1024, qPrintable(QString("peak grew by %1 MiB").arg(grown / 1024)));

    // What audio and video ask for: a range of a streamed member, unpacked up to its start.
    const QByteArray tune = Pattern(3 << 20);
    // Ranges at the start, in the middle, and over the last ten bytes of the 3 MiB member.
    for (int from : {0, 1500000, (3 << 20) - 10}) {
        // A Range of bytes=%1-%2 includes both ends, so from to from + 9 asks for ten bytes. 206
        // is the partial-content status.
        Js(w, QString("window.range=null; var y=new XMLHttpRequest(); y.open('GET','?5');"
                      "y.setRequestHeader('Range','bytes=%1-%2'); y.responseType='arraybuffer';"
                      "y.onload=function(){window.range=y.status+':'+Array.from(new Uint8Array("
                      "y.response)).join(',');}; y.send(); 0")
                  .arg(from)
                  .arg(from + 9));
        QVERIFY(WaitFor([&] { return !Js(w, "window.range").isNull(); }, 10000));
        QStringList bytes;
        for (int i = from; i < from + 10; ++i) bytes << QString::number(uchar(tune[i]));
        QCOMPARE(Js(w, "window.range").toString(), "206:" + bytes.join(','));
    }
}

}  // namespace qbkview::test
