// Reader tests of the reading aids: the find bar, zoom, the page list, the last place in a
// book remembered, the Open dialog with its recent books, and Qt's and the engine's own texts
// in the book's language. Offscreen, the real engine, crafted books.
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWebEngineView>

#include "ReaderTest.h"
#include "ReaderTestSupport.h"
#include "reader/ReaderWindow.h"
#include "reader/StartWindow.h"

namespace qbkview::test {

namespace {

// "apple" occurs three times: twice in the first paragraph and once below a 3000-pixel spacer. The
// find bar therefore counts "1 of 3", and reaching the third match has to scroll the page.
const QByteArray kFruitPage =
    "<!DOCTYPE html><title>Fruit</title><p>apple banana apple</p>"
    "<div style=\"height:3000px\"></div><p>cherry apple</p>";

// Collects the text of every row that is not hidden, in list order; rows a filter hides are left
// out, though count() still includes them.
QStringList ShownRows(QListWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        if (!list->item(i)->isHidden()) rows << list->item(i)->text();
    return rows;
}

// Looks only at visible top-level widgets, by object name first and then by type, and returns the
// first match or null; tests wait on it to tell when a dialog or window has appeared or gone.
template <typename W>
W* TopLevel(const QString& name) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == name && top->isVisible())
            if (auto* w = qobject_cast<W*>(top)) return w;
    return nullptr;
}

// Opens menu from the window's menu bar (or a submenu from its parent) and clicks action.
void ClickMenu(QMenuBar* bar, QMenu* menu, QAction* action) {
    // Clicks the centre of the menu's title in the bar, waits up to 3 s for the menu to show, then
    // clicks the centre of the action's row in it.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    WaitFor([&] { return menu->isVisible(); }, 3000);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

QString MatchText(ReaderWindow& w) {
    return w.findChild<QLabel*>("lblFindMatches")->text();
}

}  // namespace

// language is the book's OutputLanguage setting; first is the match label after the first search
// and none is the label when nothing matches, so each row checks the label's wording in that
// language.
void ReaderTest::findBarStepsThroughMatchesAndCountsThem_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("none");
    QTest::newRow("English") << "0"
                             << "1 of 3"
                             << "Not found";
    QTest::newRow("German") << "1"
                            << "1 von 3"
                            << "Nicht gefunden";
}

void ReaderTest::findBarStepsThroughMatchesAndCountsThem() {
    QFETCH(QString, language);
    QFETCH(QString, first);
    QFETCH(QString, none);
    const QString book = Craft("find" + language, {{"INDEX.HTM", kFruitPage}},
                               {{"OutputLanguage", language.toStdString()}});
    OpenResult r = Open({book});
    QVERIFY(r.window);
    ReaderWindow& w = *r.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(WaitForTitle(w, "Fruit"));
    auto* bar = w.findChild<QToolBar*>("tbFind");
    auto* edit = w.findChild<QLineEdit*>("edFind");
    // The find bar stays hidden until it is asked for.
    QVERIFY(!bar->isVisible());
    Press(w, Qt::Key_F, Qt::ControlModifier);
    // The edit must also have focus, because the typing below goes to the edit by widget, and
    // Return and F3 are sent to it.
    QVERIFY(WaitFor([&] { return bar->isVisible() && edit->hasFocus(); }, 3000));

    // Typing alone runs the search; no key is needed before the label shows the first of the three
    // matches.
    QTest::keyClicks(edit, "apple");
    QVERIFY(WaitFor([&] { return MatchText(w) == first; }, 5000));
    // Next and previous go round the matches, by button and by key.
    auto step = [&](const std::function<void()>& act, int want) {
        act();
        return WaitFor([&] { return MatchText(w).startsWith(QString::number(want) + " "); }, 5000);
    };
    auto* next = w.findChild<QToolButton*>("btnFindNext");
    auto* previous = w.findChild<QToolButton*>("btnFindPrevious");
    // The count runs from 1: Next gives 2, Return 3, Return again wraps to 1, Previous wraps back
    // to 3, Shift+Return gives 2, and F3 gives 3.
    QVERIFY(step([&] { QTest::mouseClick(next, Qt::LeftButton); }, 2));
    QVERIFY(step([&] { QTest::keyClick(edit, Qt::Key_Return); }, 3));
    QVERIFY(step([&] { QTest::keyClick(edit, Qt::Key_Return); }, 1));
    QVERIFY(step([&] { QTest::mouseClick(previous, Qt::LeftButton); }, 3));
    QVERIFY(step([&] { QTest::keyClick(edit, Qt::Key_Return, Qt::ShiftModifier); }, 2));
    // The third match is far down the page: finding it scrolls there.
    QVERIFY(step([&] { QTest::keyClick(edit, Qt::Key_F3); }, 3));
    // The third match lies below the 3000-pixel spacer, so finding it must scroll the page, which
    // starts at its top, past 1000.
    QVERIFY(WaitFor([&] { return w.View()->page()->scrollPosition().y() > 1000; }, 5000));

    edit->clear();
    QTest::keyClicks(edit, "zebra");
    QVERIFY(WaitFor([&] { return MatchText(w) == none; }, 5000));
    // Esc in the edit hides the bar again.
    QTest::keyClick(edit, Qt::Key_Escape);
    QVERIFY(WaitFor([&] { return !bar->isVisible(); }, 3000));

    // A book that refuses find: neither Ctrl+F nor F3 shows the bar.
    const QString refusing = Craft("nofind" + language, {{"INDEX.HTM", kFruitPage}},
                                   {{"OutputLanguage", language.toStdString()}, {"NoSearch", "1"}});
    // The NoSearch setting is the one difference from the first book.
    OpenResult n = Open({refusing});
    QVERIFY(n.window);
    QVERIFY(QTest::qWaitForWindowExposed(n.window.get()));
    QVERIFY(WaitForTitle(*n.window, "Fruit"));
    Press(*n.window, Qt::Key_F, Qt::ControlModifier);
    Press(*n.window, Qt::Key_F3);
    // A fixed wait, since WaitFor cannot prove that something never happens: the bar is checked
    // only after the keys have had time to act.
    QTest::qWait(300);
    QVERIFY(!n.window->findChild<QToolBar*>("tbFind")->isVisible());
}

void ReaderTest::zoomStepsByKeysAndMenuAndIsRememberedPerBook() {
    const QString book = Craft("zoom", {{"INDEX.HTM", kFruitPage}, {"B.HTM", "<title>B</title>b"}});
    const QString other = Craft("zoom-other", {{"INDEX.HTM", "<title>Other</title>x"}});
    // The page's devicePixelRatio grows with zoom, because each CSS pixel is drawn larger; main
    // sets AA_Use96Dpi, so an unzoomed page reads 1.0.
    auto ratio = [](ReaderWindow& w) { return Js(w, "window.devicePixelRatio").toDouble(); };
    {
        OpenResult r = Open({book});
        QVERIFY(r.window);
        ReaderWindow& w = *r.window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(WaitForTitle(w, "Fruit"));
        // Nothing is remembered for this book yet, so it opens unzoomed.
        QVERIFY(qAbs(ratio(w) - 1.0) < 0.01);
        // Steps of the keys; the page itself is drawn larger (its CSS pixel grows).
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers mods;
            double factor;
        } steps[] = {{Qt::Key_Plus, Qt::ControlModifier, 1.1},
                     {Qt::Key_Equal, Qt::ControlModifier, 1.25},
                     {Qt::Key_0, Qt::ControlModifier, 1.0},
                     {Qt::Key_Minus, Qt::ControlModifier, 0.9},
                     {Qt::Key_Minus, Qt::ControlModifier, 0.8}};
        for (const auto& s : steps) {
            Press(w, s.key, s.mods);
            // On failure the message prints the ratio seen and the one wanted.
            QVERIFY2(WaitFor([&] { return qAbs(ratio(w) - s.factor) < 0.01; }, 5000),
                     qPrintable(QString("%1 after a step to %2").arg(ratio(w)).arg(s.factor)));
        }
        // The View menu holds the same commands; Zoom in from it.
        QMenu* view = w.findChild<QMenu*>("menView");
        QVERIFY(view->actions().contains(w.findChild<QAction*>("actZoomReset")));
        // Opens the View menu by clicking its title in the menu bar; Zoom in from there takes 0.8
        // up one step to 0.9.
        QTest::mouseClick(w.menuBar(), Qt::LeftButton, {},
                          w.menuBar()->actionGeometry(view->menuAction()).center());
        QVERIFY(WaitFor([&] { return view->isVisible(); }, 3000));
        QTest::mouseClick(view, Qt::LeftButton, {},
                          view->actionGeometry(w.findChild<QAction*>("actZoomIn")).center());
        QVERIFY(WaitFor([&] { return qAbs(ratio(w) - 0.9) < 0.01; }, 5000));
        // It stays on the next page.
        w.View()->load(QUrl("qbk://book/?3"));
        QVERIFY(WaitForTitle(w, "B"));
        QVERIFY(qAbs(ratio(w) - 0.9) < 0.01);
        // The window is closed before the block ends, so the book's 0.9 is what the next open of
        // the same file finds.
        QVERIFY(w.close());
    }
    // The same book opens at 0.9, while another book still opens at 1.0, so zoom is kept per book
    // and not for the reader as a whole.
    OpenResult again = Open({book});
    QVERIFY(again.window);
    QVERIFY(QTest::qWaitForWindowExposed(again.window.get()));
    QVERIFY(WaitForTitle(*again.window, "Fruit"));
    QVERIFY(qAbs(ratio(*again.window) - 0.9) < 0.01);
    OpenResult second = Open({other});
    QVERIFY(second.window);
    QVERIFY(WaitForTitle(*second.window, "Other"));
    QVERIFY(qAbs(ratio(*second.window) - 1.0) < 0.01);
}

void ReaderTest::pageListShowsPagesByTitleAndFilters() {
    // Only the five HTML entries are pages; STYLE.CSS, which the start page links as ?3, and
    // SONG.WAV must not be listed. TEA.HTM's title is given as UTF-8 bytes with a meta charset,
    // and FRUIT.HTM's title holds an HTML entity, so the list has to decode both.
    const std::vector<CraftedEntry> entries = {
        {"INDEX.HTM", "<!DOCTYPE html><title>Start</title><link rel=stylesheet href=?3>x"},
        {"STYLE.CSS", "body{color:red}"},
        {"APPLES.HTM", "<title>Apples</title>a"},
        {"NOTITLE.HTML", "<p>no title here</p>"},
        {"FRUIT.HTM", "<title>Bananas &amp; cherries</title>b"},
        {"TEA.HTM",
         "<meta charset=utf-8><title>\xc3\x87"
         "ay</title>tea"},
        {"SONG.WAV", "RIFF....WAVE"}};
    const QString book = Craft("pages", entries);
    {
        OpenResult r = Open({book});
        QVERIFY(r.window);
        ReaderWindow& w = *r.window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(WaitForTitle(w, "Start"));
        auto* dock = w.findChild<QDockWidget*>("dockPages");
        auto* list = w.findChild<QListWidget*>("lstPages");
        auto* filter = w.findChild<QLineEdit*>("edPageFilter");
        // The page list starts hidden and is in the View menu; F9 shows it.
        QVERIFY(!dock->isVisible());
        QVERIFY(w.findChild<QMenu*>("menView")->actions().contains(
            w.findChild<QAction*>("actPageList")));
        Press(w, Qt::Key_F9);
        QVERIFY(WaitFor([&] { return dock->isVisible(); }, 3000));
        // Pages only, in entry order, by title (the name when there is none).
        const QStringList all{"Start", "Apples", "NOTITLE.HTML", "Bananas & cherries",
                              QString::fromUtf8("\xc3\x87"
                                                "ay")};
        // On failure the message prints the rows seen, joined by '|'.
        QVERIFY2(WaitFor([&] { return ShownRows(list) == all; }, 10000),
                 qPrintable(ShownRows(list).join('|')));
        // The row of the page shown is the list's current item.
        QCOMPARE(list->currentItem()->text(), QString("Start"));

        // The filter ignores case and accents; Return shows the first page left.
        const struct {
            const char* typed;
            QStringList rows;
        } filters[] = {{"CHERR", {"Bananas & cherries"}},
                       {"cay",
                        {QString::fromUtf8("\xc3\x87"
                                           "ay")}},
                       {"a e", {"Apples", "Bananas & cherries"}},
                       {"zebra", {}}};
        for (const auto& f : filters) {
            filter->clear();
            QTest::keyClicks(filter, f.typed);
            // Compared without a wait, so the filter must apply as each key is typed.
            QCOMPARE(ShownRows(list), f.rows);
        }
        filter->clear();
        QTest::keyClicks(filter, "cherr");
        // Return in the filter opens the first row still shown.
        QTest::keyClick(filter, Qt::Key_Return);
        QVERIFY(WaitForTitle(w, "Bananas & cherries"));
        filter->clear();
        // A click on a page shows it; the list marks the page shown.
        QListWidgetItem* apples = list->findItems("Apples", Qt::MatchExactly).value(0);
        QVERIFY(apples);
        // The list's items are drawn in its viewport, so the click goes there at the row's centre.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(apples).center());
        QVERIFY(WaitForTitle(w, "Apples"));
        // Back leaves the list out of it; the current row must still follow the page shown.
        w.findChild<QAction*>("actBack")->trigger();
        QVERIFY(WaitForTitle(w, "Bananas & cherries"));
        QVERIFY(WaitFor([&] { return list->currentItem()->text() == "Bananas & cherries"; }));
        QVERIFY(w.close());
    }
    // Shown when the book was closed, shown again when it is opened.
    OpenResult again = Open({book});
    QVERIFY(again.window);
    QVERIFY(QTest::qWaitForWindowExposed(again.window.get()));
    QVERIFY(again.window->findChild<QDockWidget*>("dockPages")->isVisible());

    // A book without the navigation bar has no page list, whatever F9 or the memory say.
    const QString bare = Craft("pages-nonav", entries, {{"NavBar", "1"}});
    // Same entries under the NavBar setting.
    OpenResult n = Open({bare});
    QVERIFY(n.window);
    QVERIFY(QTest::qWaitForWindowExposed(n.window.get()));
    QVERIFY(WaitForTitle(*n.window, "Start"));
    Press(*n.window, Qt::Key_F9);
    // A fixed wait again, to give F9 time before checking that nothing happened.
    QTest::qWait(300);
    QVERIFY(!n.window->findChild<QDockWidget*>("dockPages")->isVisible());
    // The menu command is hidden too, not only the dock.
    QVERIFY(!n.window->findChild<QAction*>("actPageList")->isVisible());
}

void ReaderTest::reopeningOffersTheLastPlaceOfTheSameContent() {
    // LONG.HTM is 10000 pixels tall, so scrolling to 2400 is possible and can be checked on
    // return.
    const std::vector<CraftedEntry> entries = {
        {"INDEX.HTM", "<!DOCTYPE html><title>Start</title><a href=?3>on</a>"},
        {"LONG.HTM",
         "<!DOCTYPE html><title>Long read</title><div style=\"height:10000px\">tall</div>"}};
    const QString book = Craft("resume", entries);
    // The copy has another name but the same bytes, so it tests a memory tied to the content, not
    // to the path.
    const QString copy = QString::fromStdString(dir_->path()) + "/renamed copy.qbk";
    QVERIFY(QFile::copy(book, copy));
    // Opens path into r and waits for the start page; the chain stops at the first failing step. r
    // is held by the caller, so the window outlives the lambda.
    auto openAt = [&](const QString& path, OpenResult& r) {
        r = Open({path});
        return r.window && QTest::qWaitForWindowExposed(r.window.get()) &&
               WaitForTitle(*r.window, "Start");
    };
    auto bar = [](OpenResult& r) { return r.window->findChild<QFrame*>("barResume"); };
    {
        OpenResult r;
        QVERIFY(openAt(book, r));
        QVERIFY(!bar(r)->isVisible());  // nothing remembered yet
        // Goes to the long page and scrolls to 2400; closing the window there leaves that place to
        // be offered.
        r.window->View()->load(QUrl("qbk://book/?3"));
        QVERIFY(WaitForTitle(*r.window, "Long read"));
        Js(*r.window, "window.scrollTo(0, 2400)");
        QVERIFY(WaitFor([&] { return r.window->View()->page()->scrollPosition().y() > 2300; }));
        QVERIFY(r.window->close());
    }
    {
        // The same content under another name: offered, while the start page is shown.
        OpenResult r;
        QVERIFY(openAt(copy, r));
        QVERIFY(bar(r)->isVisible());
        // The offer names the remembered page by its title, in quotes.
        QVERIFY(r.window->findChild<QLabel*>("lblResume")->text().contains("\"Long read\""));
        // The resume button loads the page, scrolls back to within 2 pixels of 2400, and hides the
        // bar.
        QTest::mouseClick(r.window->findChild<QPushButton*>("btnResume"), Qt::LeftButton);
        QVERIFY(WaitForTitle(*r.window, "Long read"));
        QVERIFY(
            WaitFor([&] { return qAbs(Js(*r.window, "window.scrollY").toDouble() - 2400) < 2; }));
        QVERIFY(!bar(r)->isVisible());
        QVERIFY(r.window->close());
    }
    {
        // No, thanks: the bar goes, the start page stays.
        OpenResult r;
        // The original file is offered too: the copy's session, last seen at 2400 on Long read,
        // belongs to the same content.
        QVERIFY(openAt(book, r));
        QVERIFY(bar(r)->isVisible());
        // Dismissing hides the bar at once; after a pause the start page is still shown, not the
        // remembered one.
        QTest::mouseClick(r.window->findChild<QPushButton*>("btnResumeDismiss"), Qt::LeftButton);
        QVERIFY(!bar(r)->isVisible());
        QTest::qWait(300);
        QCOMPARE(r.window->View()->page()->title(), QString("Start"));
        // --check offers nothing and shows nothing.
        OpenResult check = Open({"--check", book});
        QVERIFY(check.window);
        QVERIFY(!bar(check)->isVisibleTo(check.window.get()));
        QVERIFY(!check.window->isVisible());
        QVERIFY(r.window->close());  // left at the start page, at its top
    }
    OpenResult r;
    // The last session ended at the start page's top, so there is nothing to offer.
    QVERIFY(openAt(book, r));
    QTest::qWait(300);
    QVERIFY(!bar(r)->isVisible());
    // Other content (one page differs) is another book.
    r.window->View()->load(QUrl("qbk://book/?3"));
    QVERIFY(WaitForTitle(*r.window, "Long read"));
    QVERIFY(r.window->close());
    // One page gets an extra line, so the new book's bytes differ from the one last left on Long
    // read.
    std::vector<CraftedEntry> changed = entries;
    changed[1].data += "<p>one more line</p>";
    OpenResult other;
    QVERIFY(openAt(Craft("resume-other", changed), other));
    QTest::qWait(300);
    QVERIFY(!bar(other)->isVisible());
}

void ReaderTest::startedAloneOffersTheOpenDialogAndRecentBooks() {
    // gone is deleted later, leaving a recent entry whose file no longer exists.
    const QString book = Craft("alone", {{"INDEX.HTM", "<title>Chosen</title>x"}});
    const QString gone = Craft("gone", {{"INDEX.HTM", "<title>Gone</title>x"}});
    // This test program has no book appended: the reader started alone.
    OpenResult alone = Open({});
    // With no book to open, there is no window, noBook is set, and the exit code is 0.
    QVERIFY(!alone.window);
    QVERIFY(alone.noBook);
    QCOMPARE(alone.exitCode, 0);

    // The start window opens its Open dialog by itself; the test finds it by name.
    auto* start = new StartWindow;
    start->show();
    QFileDialog* dialog = nullptr;
    QVERIFY(WaitFor([&] { return (dialog = TopLevel<QFileDialog>("dlgOpenBook")) != nullptr; }));
    // The first name filter must list every accepted extension, in both cases.
    QVERIFY(dialog->nameFilters().value(0).contains("*.qbk *.QBK *.exe *.EXE *.html"));
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(name);
    // Typing the full path and Return opens the book straight away; the start window must go once
    // the reader is up.
    QTest::keyClicks(name, gone);
    QTest::keyClick(name, Qt::Key_Return);
    ReaderWindow* reader = nullptr;
    QVERIFY(WaitFor([&] { return (reader = TopLevel<ReaderWindow>("frmReader")) != nullptr; }));
    QVERIFY(WaitForTitle(*reader, "Gone"));
    QVERIFY(WaitFor([&] { return !TopLevel<QMainWindow>("frmStart"); }));
    QVERIFY(reader->close());
    // Once the reader is closed the file is removed, so the recent list now names a missing book.
    QVERIFY(WaitFor([&] { return !TopLevel<ReaderWindow>("frmReader"); }));
    QVERIFY(QFile::remove(gone));

    // A book opened from the command line is on the list too, newest first.
    OpenResult named = Open({book});
    QVERIFY(named.window);
    QVERIFY(QTest::qWaitForWindowExposed(named.window.get()));
    QMenu* recent = named.window->findChild<QMenu*>("menRecent");
    QVERIFY(named.window->FileMenu()->actions().contains(recent->menuAction()));
    QVERIFY(named.window->findChild<QAction*>("actOpen"));
    named.window->findChild<QMenu*>("menFile")->popup(QPoint(0, 0));
    recent->popup(QPoint(0, 0));  // filled as it opens
    QVERIFY(WaitFor([&] { return recent->isVisible(); }, 3000));
    QStringList entries;
    // Only actions named actRecent are counted, so other items in the menu are skipped. Each text
    // is a mnemonic number and the path: the book opened last comes first, then gone.
    for (QAction* a : recent->actions())
        if (a->objectName().startsWith("actRecent")) entries << a->text();
    QVERIFY(entries.size() <= 8);  // the books the other tests opened come after these
    QCOMPARE(entries.mid(0, 2), QStringList({"&1 " + book, "&2 " + gone}));
    // Both menus are hidden before the window closes.
    recent->hide();
    named.window->FileMenu()->hide();
    QVERIFY(named.window->close());

    // Started alone again: Esc leaves the dialog, the menu opens a recent book; a recent book
    // that is gone gives a message and leaves the list.
    start = new StartWindow;
    // A fresh start window: Esc closes its dialog, but the start window and its File menu stay.
    start->show();
    QVERIFY(WaitFor([&] { return (dialog = TopLevel<QFileDialog>("dlgOpenBook")) != nullptr; }));
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(WaitFor([&] { return !TopLevel<QFileDialog>("dlgOpenBook"); }));
    QMenu* file = start->findChild<QMenu*>("menFile");
    recent = start->findChild<QMenu*>("menRecent");
    file->popup(QPoint(0, 0));
    QVERIFY(WaitFor([&] { return file->isVisible(); }, 3000));
    recent->popup(QPoint(0, 0));
    QVERIFY(WaitFor([&] { return recent->isVisible(); }, 3000));
    // actRecent2 is gone; opening it brings a message named dlgCannotOpenBook that names its path,
    // and Return closes it.
    QTest::mouseClick(recent, Qt::LeftButton, {},
                      recent->actionGeometry(recent->findChild<QAction*>("actRecent2")).center());
    QMessageBox* box = nullptr;
    QVERIFY(WaitFor([&] { return (box = TopLevel<QMessageBox>("dlgCannotOpenBook")) != nullptr; }));
    QVERIFY2(box->text().contains(gone), qPrintable(box->text()));
    QTest::keyClick(box, Qt::Key_Return);
    // Reopened, the list must no longer hold any entry ending in the missing path.
    recent->popup(QPoint(0, 0));
    QVERIFY(WaitFor([&] { return recent->isVisible(); }, 3000));
    for (QAction* a : recent->actions()) QVERIFY(!a->text().endsWith(gone));
    // actRecent1 is the remaining book; the reader opens it and the start window closes.
    QTest::mouseClick(recent, Qt::LeftButton, {},
                      recent->actionGeometry(recent->findChild<QAction*>("actRecent1")).center());
    QVERIFY(WaitFor([&] { return (reader = TopLevel<ReaderWindow>("frmReader")) != nullptr; }));
    QVERIFY(WaitForTitle(*reader, "Chosen"));
    QVERIFY(WaitFor([&] { return !TopLevel<QMainWindow>("frmStart"); }));
    QVERIFY(reader->close());
}

void ReaderTest::qtAndEngineTextsFollowTheBookLanguage_data() {
    // language is the OutputLanguage setting; yes is the Yes button Qt should show; copy is Copy
    // in the engine's context menu; pageLanguage is what navigator.language should report. Rows
    // whose names say a catalogue is missing expect the English text.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("yes");
    QTest::addColumn<QString>("copy");  // the engine's context menu
    QTest::addColumn<QString>("pageLanguage");
    QTest::newRow("English") << "0"
                             << "&Yes"
                             << "Copy"
                             << "en";
    QTest::newRow("German") << "1"
                            << "&Ja"
                            << "Kopieren"
                            << "de";
    QTest::newRow("Spanish, an older engine catalogue")
        << "2" << QString::fromUtf8("&S\xc3\xad") << "Copiar"
        << "es";
    QTest::newRow("French, no engine catalogue") << "4"
                                                 << "&Oui"
                                                 << "Copy"
                                                 << "fr";
    QTest::newRow("Portuguese of Portugal") << "7"
                                            << "&Sim"
                                            << "Copy"
                                            << "pt-PT";
    QTest::newRow("Swedish, no Qt 6 catalogue") << "9"
                                                << "&Yes"
                                                << "Copy"
                                                << "sv";
    QTest::newRow("Turkish") << "11"
                             << "&Evet"
                             << "Copy"
                             << "tr";
    QTest::newRow("Icelandic, no Qt catalogue") << "10"
                                                << "&Yes"
                                                << "Copy"
                                                << "is";
}

void ReaderTest::qtAndEngineTextsFollowTheBookLanguage() {
    QFETCH(QString, language);
    QFETCH(QString, yes);
    QFETCH(QString, copy);
    QFETCH(QString, pageLanguage);
    // LanguageMenu switches on the language menu; SONG.WAV is an entry that is not a page, so its
    // link brings the reader's question.
    const QString book = Craft(
        "language" + language,
        {{"INDEX.HTM", "<!DOCTYPE html><title>Words</title><p>Some words <a href=?3>song</a>"},
         {"SONG.WAV", "RIFF....WAVE"}},
        {{"OutputLanguage", language.toStdString()}, {"LanguageMenu", "1"}});
    OpenResult r = Open({book});
    QVERIFY(r.window);
    ReaderWindow& w = *r.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(WaitForTitle(w, "Words"));
    // The page itself sees the book's language through navigator.language.
    QCOMPARE(Js(w, "navigator.language").toString(), pageLanguage);

    // The reader's question about an extra file has Qt's Yes and No in the book's language.
    QStringList buttons;
    // One step: record every push button's text, then Esc, so the question is declined; answered()
    // reaching 1 proves the dialog came.
    ModalAnswers answers({[&](QWidget* dialog) {
        for (auto* b : dialog->findChildren<QPushButton*>()) buttons << b->text();
        QTest::keyClick(dialog, Qt::Key_Escape);
    }});
    QVERIFY(ClickLink(w, "song"));
    QVERIFY(WaitFor([&] { return answers.answered() == 1; }, 5000));
    QVERIFY2(buttons.contains(yes), qPrintable(buttons.join('|')));

    // The engine's context menu, opened by a right click on a selection.
    auto contextMenu = [&] {
        Js(w, "document.execCommand('selectAll')");
        QTest::mouseClick(w.View()->focusProxy(), Qt::RightButton, {}, QPoint(20, 20));
        QMenu* menu = nullptr;
        WaitFor([&] { return (menu = TopLevel<QMenu>("mnuContext")) != nullptr; }, 5000);
        QStringList texts;
        if (menu) {
            for (QAction* a : menu->actions()) texts << a->text();
            menu->close();
        }
        return texts;
    };
    const QStringList texts = contextMenu();
    QVERIFY2(texts.contains(copy), qPrintable(texts.join('|')));

    // The language menu switches Qt's texts too.
    if (language == "1") {
        w.findChild<QAction*>("actLanguage0")->trigger();
        QVERIFY2(contextMenu().contains("Copy"), qPrintable(contextMenu().join('|')));
        QCOMPARE(Js(w, "navigator.language").toString(), QString("en"));
    }
}

void ReaderTest::readingAidKeysWorkWithoutTheMenuBar() {
    // The MenuBar setting leaves the menu bar hidden, as the next checks confirm; every
    // reading-aid key must still work without it.
    const QString book = Craft("nomenu", {{"INDEX.HTM", kFruitPage}}, {{"MenuBar", "1"}});
    OpenResult r = Open({book});
    QVERIFY(r.window);
    ReaderWindow& w = *r.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(WaitForTitle(w, "Fruit"));
    QVERIFY(!w.menuBar()->isVisible());
    // One zoom step from 1.0 gives 1.1, as in the zoom test.
    Press(w, Qt::Key_Plus, Qt::ControlModifier);
    QVERIFY(WaitFor([&] { return qAbs(Js(w, "window.devicePixelRatio").toDouble() - 1.1) < 0.01; },
                    5000));
    Press(w, Qt::Key_F9);
    QVERIFY(WaitFor([&] { return w.findChild<QDockWidget*>("dockPages")->isVisible(); }, 3000));
    Press(w, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(WaitFor([&] { return w.findChild<QToolBar*>("tbFind")->isVisible(); }, 3000));
    w.View()->setFocus();
    // Ctrl+O must open the same dialog the start window shows, found by its name.
    Press(w, Qt::Key_O, Qt::ControlModifier);
    QFileDialog* dialog = nullptr;
    QVERIFY(WaitFor([&] { return (dialog = TopLevel<QFileDialog>("dlgOpenBook")) != nullptr; }));
    // Esc closes the dialog, and the wait confirms it has gone.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(WaitFor([&] { return !TopLevel<QFileDialog>("dlgOpenBook"); }));
}

}  // namespace qbkview::test
