// The reader's main window: one WebEngine view on the book's entries, framed by the menu
// bar, navigation bar and status bar the book asks for, with its restrictions applied to
// actions, context menu and keys, the full-text search and the end password.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "build/ContainerReader.h"
#include "reader/Book.h"
#include "reader/SearchIndex.h"

class QLabel;
class QLineEdit;
class QToolBar;
class QToolButton;
class QWebEngineProfile;
class QWebEngineView;
class QActionGroup;
class QDialog;

namespace qbkview {

class EntrySchemeHandler;
class FindBar;
class BookMemory;
class ZoomActions;
class PageListPanel;
class ResumeBar;
class ContainerOnlyInterceptor;
class ReaderPage;

// Whether a page action may appear in the context menu under the book's restrictions.
// Actions that open other windows, show the source or save files are never offered.
bool ContextActionAllowed(QWebEnginePage::WebAction action, const BookSettings& s);

class ReaderWindow : public QMainWindow {
    Q_OBJECT
  public:
    ReaderWindow(std::shared_ptr<const quobel::ContainerReader> book, const BookSettings& settings,
                 const QString& bookName, QWidget* parent = nullptr);
    ~ReaderWindow() override;

    // Loads the start page (or url) and sizes and shows the window as the book says, within
    // the screen. Unattended (--check): the window stays hidden and script dialogs are
    // answered with no.
    void Open(const QUrl& url, bool unattended = false);
    void SetLanguage(int language);
    int Language() const { return language_; }
    const BookSettings& Settings() const { return settings_; }
    const quobel::ContainerReader& Book() const { return *book_; }
    QWebEngineView* View() const { return view_; }
    const EntrySchemeHandler& Entries() const { return *handler_; }
    QMenu* FileMenu() const { return menFile_; }
    const SearchIndex& Index() const { return *index_; }

    // The full-text search: its result page in the frame SearchTargetFrame names, or in
    // the whole window when there is none.
    void RunSearch(const QString& query);
    // Entry n of a type the engine does not show: written to a private folder and opened
    // by the desktop's program, after asking unless the book says otherwise.
    void OpenExtra(size_t n);
    void OpenExternalLink(const QUrl& url);
    // True once after the person's own click or Return on the page (within a second): what
    // leaves the book needs it, so that scripts, refreshes and frames hand nothing over.
    bool TakeUserGesture();
    // The main frame goes to another page: what it may unpack starts afresh.
    void NewPage();
    // A script's alert, confirm or prompt (prompt when result is set): a dialog that offers
    // to stop the page's further dialogs, and that Ctrl+Q or closing the window ends.
    bool ScriptDialog(const QString& text, bool question, const QString& defaultValue,
                      QString* result);
    // SIGTERM, SIGINT or SIGHUP: closes without the end password and the page's dialogs.
    void EndBySignal();

    // The shell's "open" (a test replaces it); the question before opening an extra file;
    // where "Save image" saves (an empty answer saves nothing).
    std::function<bool(const QUrl&)> openExternally;
    std::function<bool(const QString& fileName)> confirmOpen;
    std::function<QString(const QString& suggestedName)> chooseSaveFile;

  Q_SIGNALS:
    void IndexReady();
    // The language menu chose another language (and once as the window is made).
    void LanguageChanged(int language);

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildActions();
    void BuildBars();
    void Retranslate();
    void ShowContextMenu(const QPoint& pos);
    void StartIndexing();
    QByteArray SearchPage(const QString& query, int from) const;
    bool KeyRestricted(const QKeyEvent& key) const;
    // What the book's next opening brings back: zoom, page list, the place in the book.
    void Remember();

    std::shared_ptr<const quobel::ContainerReader> book_;
    BookSettings settings_;
    QString bookName_;
    int language_ = 0;
    QWebEngineProfile* profile_ = nullptr;
    ReaderPage* page_ = nullptr;
    QWebEngineView* view_ = nullptr;
    EntrySchemeHandler* handler_ = nullptr;
    ContainerOnlyInterceptor* interceptor_ = nullptr;
    QUrl home_;

    QMenu* menFile_ = nullptr;
    QMenu* menEdit_ = nullptr;
    QMenu* menView_ = nullptr;
    QMenu* menGo_ = nullptr;
    QMenu* menLanguage_ = nullptr;
    QAction *actPrint_ = nullptr, *actClose_ = nullptr, *actCopy_ = nullptr,
            *actSelectAll_ = nullptr, *actFind_ = nullptr, *actBack_ = nullptr,
            *actForward_ = nullptr, *actHome_ = nullptr, *actSearch_ = nullptr;
    QActionGroup* languages_ = nullptr;
    QToolBar* tbNavigation_ = nullptr;
    FindBar* findBar_ = nullptr;
    ZoomActions* zoom_ = nullptr;
    PageListPanel* pages_ = nullptr;
    ResumeBar* resume_ = nullptr;
    std::unique_ptr<BookMemory> memory_;
    QToolBar* tbSearch_ = nullptr;
    QLineEdit* edSearch_ = nullptr;
    QLabel* lblBrandMark_ = nullptr;
    QToolButton* btnClose_ = nullptr;

    std::unique_ptr<SearchIndex> index_;
    std::atomic<bool> stopIndexing_{false};
    std::thread indexer_;
    bool indexStarted_ = false;
    std::unique_ptr<QTemporaryDir> extraFolder_;
    bool closeConfirmed_ = false;
    bool unattended_ = false;
    QElapsedTimer lastGesture_;
    QElapsedTimer saveImageAsked_;
    QPointer<QDialog> scriptDialog_;
    bool scriptDialogsOff_ = false;
};

// Asks for a password in a modal dialog, its buttons in the book's language; true when the
// trimmed answer matches.
bool AskPassword(QWidget* parent, int language, const QString& title, const QString& prompt,
                 const std::string& expected);

}  // namespace qbkview
