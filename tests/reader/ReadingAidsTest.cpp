// Reader tests of the reading aids: the find bar, zoom, the page list, the last place in a
// book remembered, the Open dialog with its recent books, and Qt's and the engine's own texts
// in the book's language. Offscreen, the real engine, crafted books.
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWebEngineView>

#include "ReaderTest.h"
#include "ReaderTestSupport.h"
#include "reader/ReaderWindow.h"

namespace qbkview::test {

namespace {

const QByteArray kFruitPage =
    "<!DOCTYPE html><title>Fruit</title><p>apple banana apple</p>"
    "<div style=\"height:3000px\"></div><p>cherry apple</p>";

QString MatchText(ReaderWindow& w) {
    return w.findChild<QLabel*>("lblFindMatches")->text();
}

}  // namespace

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
    QVERIFY(!bar->isVisible());
    Press(w, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(WaitFor([&] { return bar->isVisible() && edit->hasFocus(); }, 3000));

    QTest::keyClicks(edit, "apple");
    QVERIFY(WaitFor([&] { return MatchText(w) == first; }, 5000));
    // Next and previous go round the matches, by button and by key.
    auto step = [&](const std::function<void()>& act, int want) {
        act();
        return WaitFor([&] { return MatchText(w).startsWith(QString::number(want) + " "); }, 5000);
    };
    auto* next = w.findChild<QToolButton*>("btnFindNext");
    auto* previous = w.findChild<QToolButton*>("btnFindPrevious");
    QVERIFY(step([&] { QTest::mouseClick(next, Qt::LeftButton); }, 2));
    QVERIFY(step([&] { QTest::keyClick(edit, Qt::Key_Return); }, 3));
    QVERIFY(step([&] { QTest::keyClick(edit, Qt::Key_Return); }, 1));
    QVERIFY(step([&] { QTest::mouseClick(previous, Qt::LeftButton); }, 3));
    QVERIFY(step([&] { QTest::keyClick(edit, Qt::Key_Return, Qt::ShiftModifier); }, 2));
    // The third match is far down the page: finding it scrolls there.
    QVERIFY(step([&] { QTest::keyClick(edit, Qt::Key_F3); }, 3));
    QVERIFY(WaitFor([&] { return w.View()->page()->scrollPosition().y() > 1000; }, 5000));

    edit->clear();
    QTest::keyClicks(edit, "zebra");
    QVERIFY(WaitFor([&] { return MatchText(w) == none; }, 5000));
    QTest::keyClick(edit, Qt::Key_Escape);
    QVERIFY(WaitFor([&] { return !bar->isVisible(); }, 3000));

    // A book that refuses find: neither Ctrl+F nor F3 shows the bar.
    const QString refusing = Craft("nofind" + language, {{"INDEX.HTM", kFruitPage}},
                                   {{"OutputLanguage", language.toStdString()}, {"NoSearch", "1"}});
    OpenResult n = Open({refusing});
    QVERIFY(n.window);
    QVERIFY(QTest::qWaitForWindowExposed(n.window.get()));
    QVERIFY(WaitForTitle(*n.window, "Fruit"));
    Press(*n.window, Qt::Key_F, Qt::ControlModifier);
    Press(*n.window, Qt::Key_F3);
    QTest::qWait(300);
    QVERIFY(!n.window->findChild<QToolBar*>("tbFind")->isVisible());
}

void ReaderTest::zoomStepsByKeysAndMenuAndIsRememberedPerBook() {
    const QString book = Craft("zoom", {{"INDEX.HTM", kFruitPage}, {"B.HTM", "<title>B</title>b"}});
    const QString other = Craft("zoom-other", {{"INDEX.HTM", "<title>Other</title>x"}});
    auto ratio = [](ReaderWindow& w) { return Js(w, "window.devicePixelRatio").toDouble(); };
    {
        OpenResult r = Open({book});
        QVERIFY(r.window);
        ReaderWindow& w = *r.window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(WaitForTitle(w, "Fruit"));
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
            QVERIFY2(WaitFor([&] { return qAbs(ratio(w) - s.factor) < 0.01; }, 5000),
                     qPrintable(QString("%1 after a step to %2").arg(ratio(w)).arg(s.factor)));
        }
        // The View menu holds the same commands; Zoom in from it.
        QMenu* view = w.findChild<QMenu*>("menView");
        QVERIFY(view->actions().contains(w.findChild<QAction*>("actZoomReset")));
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
        QVERIFY(w.close());
    }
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

}  // namespace qbkview::test
