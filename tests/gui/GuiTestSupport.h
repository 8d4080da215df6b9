// What the window tests share: a world of real files in a temporary folder with scripted
// message boxes and file dialogs and a recording shell, and helpers that wait for the
// preview and drive it with real mouse events.
#pragma once
#include <QPoint>
#include <QString>
#include <QVariant>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/TfrmHaupt.h"
#include "platform/HostFileSystem.h"
#include "platform/SettingsStore.h"
#include "services/AppServices.h"
#include "services/FileDialogs.h"
#include "support/Fakes.h"
#include "support/TempDir.h"

namespace quobel {
class HtmlView;
}

namespace quobel::test {

// Answers open and save dialogs from a script; nothing left means the author cancelled.
class ScriptedFileDialogs : public FileDialogs {
  public:
    std::optional<std::string> OpenFile(QWidget*, const std::string& filter,
                                        const std::string& initial) override;
    std::optional<std::string> SaveFile(QWidget*, const std::string& filter,
                                        const std::string& initial) override;
    std::deque<std::optional<std::string>> choices;
    std::vector<std::string> filters, initialNames;
};

struct GuiWorld {
    // language: what the settings store says at start ("" for nothing stored).
    explicit GuiWorld(const std::string& language = "",
                      std::unique_ptr<HostFileSystem> files = nullptr);
    // A host path below the world's folder, in Windows form.
    std::string Win(const std::string& relative) const;
    // The same path as the host names it, as the windows show it.
    std::string Host(const std::string& relative) const { return dir.path() + "/" + relative; }
    std::string Write(const std::string& relative, const std::string& data) const {
        return dir.Write(relative, data);
    }
    std::unique_ptr<TfrmHaupt> MakeWindow();
    // A project file with the given start page and output, saved under relative.
    std::string WriteProject(const std::string& relative, const std::string& startFile,
                             const std::string& outputFile, const std::string& outputType = "1");

    TempDir dir;
    std::unique_ptr<HostFileSystem> files;
    HostFileSystem& fs;
    FileSettingsStore store;
    ScriptedMessages messages;
    ScriptedFileDialogs dialogs;
    RecordingShell shell;
    FixedRandom random{{1, 2, 3, 4}};
    AppServices services;
};

// Runs the event loop until done() holds or about 20 s have passed.
bool WaitFor(const std::function<bool()>& done, int milliseconds = 20000);
// Waits until the view shows a document whose file name (no folder) is name, fully loaded.
bool WaitForPage(HtmlView& view, const std::string& name);
// Runs a script in the page and returns its result.
QVariant RunJs(HtmlView& view, const QString& script);
// The centre of the element with the given id, in view coordinates (null when missing).
QPoint CentreOf(HtmlView& view, const QString& id);
// A real mouse click on the element with the given id.
bool ClickElement(HtmlView& view, const QString& id);
// The page's text as shown.
QString PageText(HtmlView& view);

}  // namespace quobel::test
