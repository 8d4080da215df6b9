// Reader tests of the reading aids: the find bar, zoom, the page list, the last place in a
// book remembered, the Open dialog with its recent books, and Qt's and the engine's own texts
// in the book's language. Offscreen, the real engine, crafted books.
#include <QLabel>
#include <QLineEdit>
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
    QTest::newRow("English") << "0" << "1 of 3" << "Not found";
    QTest::newRow("German") << "1" << "1 von 3" << "Nicht gefunden";
}

void ReaderTest::findBarStepsThroughMatchesAndCountsThem() {
    QFETCH(QString, language);
    QFETCH(QString, first);
    QFETCH(QString, none);
    const QString book =
        Craft("find" + language, {{"INDEX.HTM", kFruitPage}},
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

}  // namespace qbkview::test
