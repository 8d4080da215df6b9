// The reader tests' shared helpers.
#include "ReaderTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "reader/ReaderWindow.h"

namespace qbkview::test {

// Polls done every 20 ms; QTest::qWait keeps the event loop running between polls, so engine
// callbacks, timers and repaints happen while waiting. done is checked before any wait, so a
// condition already true returns at once; false comes back only once more than ms milliseconds
// have passed.
bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(20);
    }
    return true;
}

// runJavaScript answers through a callback on the event loop, so the value only arrives while
// WaitFor spins, for up to 10 s; if no answer comes in that time, the default-constructed QVariant
// is returned.
QVariant Js(ReaderWindow& w, const QString& script) {
    QVariant result;
    bool done = false;
    w.View()->page()->runJavaScript(script, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    WaitFor([&] { return done; }, 10000);
    return result;
}

// The title alone can match while the page is still loading, so document.readyState must also be
// complete; each poll runs a script through Js, which waits inside the outer wait.
bool WaitForTitle(ReaderWindow& w, const QString& title) {
    return WaitFor([&] {
        return w.View()->page()->title() == title &&
               Js(w, "document.readyState").toString() == "complete";
    });
}

// The script finds the first link in the window given by frameExpr whose trimmed text equals text,
// scrolls it into view and returns its centre. For a page inside a frame it adds the frame
// element's offset, so the point is in the top document's coordinates. No link gives null, which
// is not a two-item list, so false is returned.
bool ClickLink(ReaderWindow& w, const QString& text, const QString& frameExpr) {
    const QVariant r =
        Js(w, QString("(function(){var win=%1; var a=Array.from(win.document.querySelectorAll('a'))"
                      ".find(function(a){return a.textContent.trim()===%2;}); if(!a) return null;"
                      "a.scrollIntoView(); var r=a.getBoundingClientRect(); var x=r.left+r.width/2,"
                      "y=r.top+r.height/2; if(win.frameElement){var f=win.frameElement"
                      ".getBoundingClientRect(); x+=f.left; y+=f.top;} return [x,y];})()")
                  .arg(frameExpr, "'" + text + "'"));
    const QVariantList xy = r.toList();
    // The click goes to the view's focus proxy, the widget that takes the page's mouse and
    // keyboard input.
    QWidget* target = w.View()->focusProxy();
    if (xy.size() != 2 || !target) return false;
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(xy[0].toInt(), xy[1].toInt()));
    return true;
}

void Press(ReaderWindow& w, int key, Qt::KeyboardModifiers mods) {
    // Focus first, so the key reaches the page and not whichever widget held focus before.
    QWidget* target = w.View()->focusProxy();
    target->setFocus();
    QTest::keyClick(target, static_cast<Qt::Key>(key), mods);
}

std::function<void(QWidget*)> TypeAndEnter(const QString& text) {
    return [text](QWidget* dialog) {
        // Types into the dialog's first line edit; a dialog without one gets only Return, sent to
        // the dialog itself.
        auto* edit = dialog->findChild<QLineEdit*>();
        if (edit) QTest::keyClicks(edit, text);
        QTest::keyClick(edit ? static_cast<QWidget*>(edit) : dialog, Qt::Key_Return);
    };
}
std::function<void(QWidget*)> PressEnter() {
    return [](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Return); };
}

OpenResult Open(const QStringList& args) {
    // The program name goes first, so the list looks like the argv main would hand over.
    QStringList argv{"qbkview"};
    argv << args;
    return OpenBook(ParseReaderArguments(argv), true);
}

Run RunProgram(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    // A crash or a kill gives -1 in place of an exit code.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

void WriteFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    // A failed open records the test failure and returns from this helper; the caller goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

}  // namespace qbkview::test
