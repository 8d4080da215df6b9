// The window tests' world and preview helpers (see GuiTestSupport.h).
#include "GuiTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "html/HtmlView.h"
#include "model/Preferences.h"
#include "model/ProjectFile.h"
#include "model/ProjectSettings.h"
#include "platform/Paths.h"
#include "platform/Strings.h"

namespace quobel::test {

// Each call logs its filter and initial name before answering, so tests can check what the window
// asked for even when nothing is scripted. Each call consumes the front choice. An empty queue
// yields nullopt, which the window receives as a cancel; a queued nullopt cancels just that one
// call.
std::optional<std::string> ScriptedFileDialogs::OpenFile(QWidget*, const std::string& filter,
                                                         const std::string& initial) {
    filters.push_back(filter);
    initialNames.push_back(initial);
    if (choices.empty()) return std::nullopt;
    auto choice = choices.front();
    choices.pop_front();
    return choice;
}

// Save dialogs draw from the same queue and the same logs as open dialogs. A test that scripts an
// open and then a save lists both answers in the order the window asks.
std::optional<std::string> ScriptedFileDialogs::SaveFile(QWidget* parent, const std::string& filter,
                                                         const std::string& initial) {
    return OpenFile(parent, filter, initial);
}

// Members are initialised in declaration order. dir comes first, so its path is available to the
// store and the service paths. fs is bound to whichever file system files ends up owning: the one
// passed in, or a new HostFileSystem.
GuiWorld::GuiWorld(const std::string& language, std::unique_ptr<HostFileSystem> replacement)
    : files(replacement ? std::move(replacement) : std::make_unique<HostFileSystem>()),
      fs(*files),
      store(dir.path() + "/config"),
      services{fs,
               store,
               shell,
               messages,
               dialogs,
               random,
               HostToWindows(dir.path() + "/program/"),
               HostToWindows(dir.path() + "/program/quobel"),
               dir.path() + "/program/quobel",
               dir.path() + "/data"} {
    dir.Write("program/Branding/qmark.gif", "GIF89a");
    // An empty language leaves the program key unwritten. The window then starts exactly as it
    // does when nothing is stored.
    if (!language.empty())
        store.OpenKey(SettingsRoot::LocalMachine, kProgramKey, true)
            ->WriteString("Language", language);
}

// Joins relative under the world's folder and converts it, so "projects/copy" becomes the folder's
// projects/copy in Windows form.
std::string GuiWorld::Win(const std::string& relative) const {
    return HostToWindows(dir.path() + "/" + relative);
}

std::unique_ptr<TfrmHaupt> GuiWorld::MakeWindow() {
    auto window = std::make_unique<TfrmHaupt>(services);
    return window;
}

// Starts from a new-project reset using the program folder, then overrides the start page, output
// file and output type and sets NavBar to "1". Returns whatever Write returns for the composed
// file, which callers convert with HostToWindows.
std::string GuiWorld::WriteProject(const std::string& relative, const std::string& startFile,
                                   const std::string& outputFile, const std::string& outputType) {
    ProjectSettings s;
    ResetToNewProject(s, services.programFolder, 0);
    s.StartFile = startFile;
    s.OutputFile = outputFile;
    s.OutputType = outputType;
    s.NavBar = "1";
    return Write(relative, ComposeProjectFile(s));
}

// done is tested before every round, so a condition that already holds returns at once without
// running events. Each round processes events for up to 20 ms and then waits 10 ms, so the limit
// can be overshot by about one round before false comes back.
bool WaitFor(const std::function<bool()>& done, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(10);
    }
    return true;
}

// The script runs only once the view is idle and the file name matches case-insensitively. RunJs
// itself spins the event loop, so it is not started for a page that cannot match.
bool WaitForPage(HtmlView& view, const std::string& name) {
    return WaitFor([&] {
        if (!view.Idle() || !EqualsNoCase(ExtractFileName(view.CurrentFile()), name)) return false;
        return RunJs(view, "document.readyState").toString() == "complete";
    });
}

// runJavaScript answers asynchronously, so the result is collected by the callback and awaited for
// up to 10 s. If no answer comes in time, an invalid QVariant is returned.
QVariant RunJs(HtmlView& view, const QString& script) {
    QVariant result;
    bool done = false;
    view.Engine()->page()->runJavaScript(script, [&](const QVariant& r) {
        result = r;
        done = true;
    });
    WaitFor([&] { return done; }, 10000);
    return result;
}

// The script returns an empty array when no element has the id, which gives a null point.
// Fractions are cut off by int(): left 10, width 31 gives 25.5 and then 25.
QPoint CentreOf(HtmlView& view, const QString& id) {
    const QVariantList r = RunJs(view, QString("(function(){var e=document.getElementById('%1');"
                                               "if(!e)return [];var r=e.getBoundingClientRect();"
                                               "return [r.left+r.width/2,r.top+r.height/2];})()")
                                           .arg(id))
                               .toList();
    if (r.size() != 2) return {};
    return QPoint(int(r[0].toDouble()), int(r[1].toDouble()));
}

// Returns false without sending any event when the element is missing. Otherwise it moves to the
// point first and then clicks there on the view's focus target.
bool ClickElement(HtmlView& view, const QString& id) {
    const QPoint at = CentreOf(view, id);
    if (at.isNull()) return false;
    QWidget* target = view.FocusTarget();
    QTest::mouseMove(target, at);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
    return true;
}

// Reads "" while the document has no body yet.
QString PageText(HtmlView& view) {
    return RunJs(view, "document.body ? document.body.innerText : ''").toString();
}

}  // namespace quobel::test
