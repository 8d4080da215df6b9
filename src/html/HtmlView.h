// The HTML view of the preview: real rendering by Qt WebEngine behind the operations the
// windows need (load a file, load a text under a reported file name, clear, back/forward,
// expand a link, the title under the mouse) and the events they answer (link under the
// mouse, link clicked with a Handled answer, form submitted, include directive, image
// requested, history changed, mouse moved, key pressed).
#pragma once
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "html/IncludeDirectives.h"

class QWebEngineView;
class QWebEngineProfile;
class QMenu;
class QKeyEvent;

namespace quobel {

class FileSystem;
class HtmlPage;
class SchemeHandler;

struct FormSubmission {
    std::string action, target, encoding, method;
    std::vector<std::string> results;  // "name=value", encoded as a GET form sends them
};

class HtmlView : public QWidget {
    Q_OBJECT
  public:
    // Must run before the application object exists.
    static void RegisterScheme();

    HtmlView(FileSystem& fs, QWidget* parent = nullptr);
    ~HtmlView() override;

    void LoadFile(const std::string& windowsPath);
    // Shows html as if it were the file reportedName (relative references resolve there).
    void LoadText(const std::string& html, const std::string& reportedName);
    void Clear();
    // The Windows full path of the document shown, or "" when there is none.
    std::string CurrentFile() const;
    bool CanGoBack() const;
    bool CanGoForward() const;
    void GoBack();
    void GoForward();
    // The title attribute of the element under the mouse ("" for none).
    const std::string& TitleUnderMouse() const { return title_; }
    void SetContextMenu(QMenu* menu);
    void SetDefaultFonts(const QString& standard, const QString& fixed);
    // The engine widget (for focus and for driving it in tests) and the page's events.
    QWebEngineView* Engine() const { return engine_; }
    QWidget* FocusTarget() const;
    // True while no load is running.
    bool Idle() const { return !loading_; }

    // Events; each may be left empty.
    std::function<void(const std::string& target)> onHotSpotCovered;
    // Returns Handled: true means the view does nothing itself.
    std::function<bool(const std::string& target)> onHotSpotClick;
    std::function<void(const FormSubmission&)> onFormSubmit;
    IncludeAnswer onInclude;
    // source: "?name" for a query source, else the file's full path; document: the page
    // that asks. No answer means the view serves the file itself.
    std::function<std::optional<std::string>(const std::string& source,
                                             const std::string& document)>
        onImageRequest;
    std::function<void()> onHistoryChange;
    std::function<void()> onMouseMove;
    // Returns true when the key was used.
    std::function<bool(int key, Qt::KeyboardModifiers modifiers)> onKeyDown;

  Q_SIGNALS:
    void loadFinished(bool ok);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    friend class HtmlPage;
    friend class SchemeHandler;
    void WatchFocusProxy();
    void ScriptMessage(const QString& message);
    FileSystem& fs_;
    std::unique_ptr<QWebEngineProfile> profile_;
    std::unique_ptr<SchemeHandler> handler_;
    HtmlPage* page_ = nullptr;
    QWebEngineView* engine_ = nullptr;
    QObject* watchedProxy_ = nullptr;
    std::map<std::string, std::string> memoryPages_;  // upper-cased path -> text
    std::string title_;
    bool loading_ = false;
};

}  // namespace quobel
