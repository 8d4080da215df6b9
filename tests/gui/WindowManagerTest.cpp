// The windows under a real window manager, where stacking and focus are the manager's:
// after the overwrite question the build window is on top with the focus, and a key
// pressed on the X server reaches it; a minimised modal dialog comes back at once with the
// main window. Runs under X (tests/gui/under_openbox.sh starts Xvfb
// and openbox); on the offscreen platform there is no stacking to test, and it skips.
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "GuiTestSupport.h"
#include "GuiTests.h"
#include "app/QtMessages.h"
#include "app/TfrmErstellen.h"
#include "platform/Paths.h"

namespace quobel::test {

namespace {

// The windows a property of the root window names, in its order.
QList<WId> RootWindows(const QString& property) {
    QProcess xprop;
    xprop.start("xprop", {"-root", property});
    if (!xprop.waitForFinished(5000)) return {};
    QList<WId> ids;
    const QString out = QString::fromLocal8Bit(xprop.readAllStandardOutput());
    for (const auto& m : QRegularExpression("0x[0-9a-f]+").globalMatch(out))
        ids << WId(m.captured(0).toULongLong(nullptr, 16));
    return ids;
}

// The client windows from bottom to top, as the window manager stacks them.
QList<WId> Stacking() {
    return RootWindows("_NET_CLIENT_LIST_STACKING");
}

bool XKey(const QString& key) {
    return QProcess::execute("xdotool", {"key", key}) == 0;
}

// Whether the manager shows the window (it is not minimised, by it or by Qt).
bool ShownByManager(QWidget* w) {
    QProcess xprop;
    xprop.start("xprop", {"-id", QString::number(w->winId()), "_NET_WM_STATE"});
    if (!xprop.waitForFinished(5000)) return false;
    return !w->isMinimized() &&
           !QString::fromLocal8Bit(xprop.readAllStandardOutput()).contains("_NET_WM_STATE_HIDDEN");
}

}  // namespace

class WindowManagerTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase() {
        if (QGuiApplication::platformName() != "xcb")
            QSKIP("needs X with a window manager; tests/gui/under_openbox.sh runs this class");
        if (RootWindows("_NET_SUPPORTING_WM_CHECK").isEmpty())
            QSKIP("xprop is missing or no window manager answers");
    }

    void buildWindowOnTopAfterOverwriteQuestion_data() {
        QTest::addColumn<bool>("overwrite");  // an output exists: the question comes first
        QTest::newRow("after the overwrite question") << true;
        QTest::newRow("without a question") << false;
    }
    void buildWindowOnTopAfterOverwriteQuestion() {
        QFETCH(bool, overwrite);
        GuiWorld world;
        QtMessages boxes;  // the real message box: its focus is what goes wrong
        AppServices services{world.fs,
                             world.store,
                             world.shell,
                             boxes,
                             world.dialogs,
                             world.random,
                             world.services.programFolder,
                             world.services.programFile,
                             world.services.programHostFile,
                             world.services.dataFolder};
        const std::string index = HostToWindows(world.Write("site/index.htm", "<p>x</p>"));
        const std::string output = world.Win("out/site.qbk");
        world.Write("out/.keep", "");
        if (overwrite) world.Write("out/site.qbk", "old");
        const std::string project = HostToWindows(world.WriteProject("p/site.qbp", index, output));

        TfrmHaupt w(services);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, 10000));
        world.dialogs.choices = {project};
        w.sbOeffnenClick();
        QVERIFY(w.sbErstellen->isEnabled());

        bool asked = false;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            asked = true;
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        });
        answer.start(50);
        QTest::mouseClick(w.sbErstellen, Qt::LeftButton);  // returns when the build has
        answer.stop();
        QCOMPARE(asked, overwrite);

        TfrmErstellen* build = w.BuildWindow();
        QVERIFY(build && build->isVisible());
        QVERIFY(build->sbFertig->isVisible());
        // The window manager's word, not Qt's: the build window is the top client and has
        // the focus.
        QVERIFY2(WaitFor([&] { return build->isActiveWindow(); }, 5000),
                 "the build window did not get the focus");
        QVERIFY(WaitFor(
            [&] { return !Stacking().isEmpty() && Stacking().last() == build->winId(); }, 5000));
        // Esc typed on the X server reaches it: after a finished build Esc acts as Finished.
        QVERIFY(XKey("Escape"));
        QVERIFY2(WaitFor([&] { return !w.BuildWindow() || !w.BuildWindow()->isVisible(); }, 5000),
                 "Esc did not reach the build window");
        QVERIFY(WaitFor([&] { return w.isEnabled(); }, 2000));
    }

    // The manager offers minimise for every dialog, and minimising a modal one hides the main
    // window with it, leaving nothing to answer the dialog. The minimise is undone at once.
    void minimisedModalDialogComesBack_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("new project") << "sbNeu";
        QTest::newRow("options") << "sbOptionen";
    }
    void minimisedModalDialogComesBack() {
        QFETCH(QString, button);
        GuiWorld world;
        const std::string index = HostToWindows(world.Write("site/index.htm", "<p>x</p>"));
        world.Write("out/.keep", "");
        const std::string project =
            HostToWindows(world.WriteProject("p/site.qbp", index, world.Win("out/site.qbk")));
        TfrmHaupt w(world.services);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, 10000));
        world.dialogs.choices = {project};
        QTest::mouseClick(w.findChild<QWidget*>("sbOeffnen"), Qt::LeftButton);
        QVERIFY(w.sbOptionen->isEnabled());

        bool minimised = false, back = false;
        QTimer act;
        QObject::connect(&act, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible() || minimised) return;
            act.stop();
            if (!QTest::qWaitForWindowActive(d, 5000)) return;
            QTest::qWait(500);  // the manager has framed it
            // As the title bar's minimise button asks for it.
            minimised =
                QProcess::execute("xdotool", {"windowminimize", QString::number(d->winId())}) == 0;
            QTest::qWait(1000);
            back = WaitFor(
                [&] { return ShownByManager(d) && ShownByManager(&w) && d->isActiveWindow(); },
                5000);
            d->reject();
        });
        act.start(50);
        QTest::mouseClick(w.findChild<QWidget*>(button), Qt::LeftButton);
        act.stop();
        QVERIFY(minimised);
        QVERIFY2(back, "the dialog or the main window stayed minimised");
        w.Project().Saved = true;
    }
};

QObject* MakeWindowManagerTest() {
    return new WindowManagerTest;
}

}  // namespace quobel::test

#include "WindowManagerTest.moc"
