// The reader's window: bars, restrictions, search, extra files and the end password.
#include "reader/ReaderWindow.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "platform/SettingsStore.h"
#include "reader/BookMemory.h"
#include "reader/EntryNames.h"
#include "reader/EntryScheme.h"
#include "reader/FindBar.h"
#include "reader/PageListPanel.h"
#include "reader/ReaderPage.h"
#include "reader/ReaderTexts.h"
#include "reader/ResumeBar.h"
#include "reader/ZoomActions.h"

namespace qbkview {

namespace {

// Copy and print refused inside the page as well, where the engine acts without our actions.
QString RestrictionScript(const BookSettings& s) {
    // Each restriction adds its own fragment. With neither noCopy nor noPrint set, the result is
    // empty and only the other injected scripts run.
    QString js;
    if (s.noCopy)
        js +=
            "['copy','cut'].forEach(function(t){document.addEventListener(t,function(e){e."
            "preventDefault();"
            "e.stopImmediatePropagation();},true);});";
    // With print replaced, a page's call to window.print does nothing. Print is then reached only
    // through the reader's own action, which checks noPrint again.
    if (s.noPrint) js += "window.print=function(){};";
    return js;
}

// WebRTC would reach the network on its own (STUN, multicast DNS); the engine is started
// with its non-proxied UDP off, and the page does not get the objects at all.
const char kNoWebRtcScript[] = R"((function() {
  ['RTCPeerConnection', 'webkitRTCPeerConnection', 'RTCDataChannel', 'RTCIceCandidate',
   'RTCSessionDescription', 'RTCRtpSender', 'RTCRtpReceiver', 'RTCRtpTransceiver']
    .forEach(function(n) {
      try {
        Object.defineProperty(window, n, {value: undefined, writable: false, configurable: false});
      } catch (e) {}
    });
})();)";

// This is a function expression, not a call: RunSearch appends the frame name and URL and runs the
// whole text. It walks the frame tree depth first and skips frames whose properties throw. It
// points the first frame with that name at the URL, and false tells RunSearch to load the URL in
// the whole view instead.
const char kFindFrameScript[] = R"((function(name, url) {
  function find(w) {
    try {
      for (var i = 0; i < w.frames.length; i++) {
        var f = w.frames[i];
        if (f.name === name) return f;
        var r = find(f);
        if (r) return r;
      }
    } catch (e) {}
    return null;
  }
  var f = find(window);
  if (!f) return false;
  f.location.href = url;
  return true;
}))";

}  // namespace

// ShowContextMenu keeps only the engine menu items that this returns true for. Copy-like items
// follow noCopy, image download follows noSaveImage, and navigation and editing items always stay.
// Every other action is removed.
bool ContextActionAllowed(QWebEnginePage::WebAction action, const BookSettings& s) {
    using P = QWebEnginePage;
    switch (action) {
        case P::Copy:
        case P::Cut:
        case P::CopyImageToClipboard:
        case P::CopyImageUrlToClipboard:
        case P::CopyLinkToClipboard:
        case P::CopyMediaUrlToClipboard:
            return !s.noCopy;
        case P::DownloadImageToDisk:
            return !s.noSaveImage;
        case P::Back:
        case P::Forward:
        case P::Reload:
        case P::Paste:
        case P::SelectAll:
        case P::Undo:
        case P::Redo:
        case P::PasteAndMatchStyle:
            return true;
        default:  // view source, inspect, save page, other windows, downloads of links and media
            return false;
    }
}

ReaderWindow::ReaderWindow(std::shared_ptr<const quobel::ContainerReader> book,
                           const BookSettings& settings, const QString& bookName, QWidget* parent)
    : QMainWindow(parent),
      book_(std::move(book)),
      settings_(settings),
      bookName_(bookName),
      language_(settings.language),
      index_(std::make_unique<SearchIndex>()) {
    setObjectName("frmReader");
    // These three callbacks are members, and OpenExternalLink, OpenExtra and the download handler
    // call the desktop and the dialogs only through them.
    openExternally = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    confirmOpen = [this](const QString& fileName) {
        // Plain text: a name is never markup that could hide its real extension.
        QMessageBox box(QMessageBox::Question, windowTitle(),
                        Text(language_, T::OpenExtra).arg(fileName),
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setObjectName("dlgOpenExtra");
        box.setTextFormat(Qt::PlainText);
        // No is the default button, so pressing Enter alone does not open the extra file.
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
    chooseSaveFile = [this](const QString& suggestedName) {
        return QFileDialog::getSaveFileName(this, windowTitle(),
                                            QDir::home().filePath(suggestedName));
    };

    // No storage name: an off-the-record profile that keeps nothing on disk.
    profile_ = new QWebEngineProfile(this);
    profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    // The handler answers every kScheme request from the book. Its callbacks reach back into this
    // window for the localized not-found text, for the search result pages and for the status
    // message when a page is over budget.
    handler_ = new EntrySchemeHandler(book_, this);
    handler_->notFoundText = [this] { return Text(language_, T::NotFound); };
    handler_->searchPage = [this](const QString& q, int from) { return SearchPage(q, from); };
    handler_->overBudget = [this] { statusBar()->showMessage(Text(language_, T::PageTooLarge)); };
    profile_->installUrlSchemeHandler(kScheme, handler_);
    interceptor_ = new ContainerOnlyInterceptor(this);
    profile_->setUrlRequestInterceptor(interceptor_);
    connect(profile_, &QWebEngineProfile::downloadRequested, this,
            [this](QWebEngineDownloadRequest* d) {
                // Only the person's "Save image" starts a download, when the book allows it,
                // and only to where they choose; a page starts none.
                const bool asked = saveImageAsked_.isValid() && saveImageAsked_.elapsed() < 10000;
                saveImageAsked_.invalidate();
                // Downloads are also refused for save-page requests and when the window runs
                // unattended, as with --check, where no dialog may appear.
                if (settings_.noSaveImage || d->isSavePageDownload() || !asked || unattended_)
                    return d->cancel();
                // Only the file-name part of the engine's suggested name is kept, and it is
                // offered in the home folder. An empty path means the person cancelled.
                const QString path = chooseSaveFile(QFileInfo(d->downloadFileName()).fileName());
                if (path.isEmpty()) return d->cancel();
                d->setDownloadDirectory(QFileInfo(path).absolutePath());
                d->setDownloadFileName(QFileInfo(path).fileName());
                d->accept();
            });
    // The three scripts are joined into one that is injected at document creation into the main
    // world of every frame. This way the page's own scripts already see the removed WebRTC objects
    // and the replaced copy and print behaviour from their first line.
    const QString pageScript = kNoWebRtcScript + EntryFetchScript() + RestrictionScript(settings_);
    QWebEngineScript script;
    script.setName("restrictions");
    script.setSourceCode(pageScript);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    profile_->scripts()->insert(script);

    // The page is created on this profile, so it uses the book scheme handler, the interceptor and
    // the injected script. The destructor deletes the page before the profile.
    page_ = new ReaderPage(profile_, *this);
    view_ = new QWebEngineView(this);
    view_->setObjectName("view");
    view_->setPage(page_);
    QWebEngineSettings* ws = page_->settings();
    ws->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    ws->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    ws->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    ws->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    // This is a further WebRTC guard, beside the objects removed by the injected script and the
    // environment set by PrepareEngineEnvironment.
    ws->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    // With a custom policy the view shows no menu by itself; ShowContextMenu builds the filtered
    // one.
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_, &QWidget::customContextMenuRequested, this, &ReaderWindow::ShowContextMenu);
    // A page's print request goes through actPrint_, which checks noPrint again and asks for a
    // printer.
    connect(page_, &QWebEnginePage::printRequested, this, [this] {
        if (!settings_.noPrint) actPrint_->trigger();
    });
    resume_ = new ResumeBar(page_, view_, this);
    connect(this, &ReaderWindow::LanguageChanged, resume_, &ResumeBar::SetLanguage);

    // Zoom, page-list visibility and reading place are read from and written to this BookMemory,
    // which is backed by a file store in the default settings folder.
    memory_ = std::make_unique<BookMemory>(
        std::make_shared<quobel::FileSettingsStore>(quobel::FileSettingsStore::DefaultFolder()),
        *book_);
    // BuildActions must come first because BuildBars places its actions and zoom_. Retranslate
    // then titles everything, and the emitted signal brings the resume bar, zoom, page list and
    // find bar into the same language.
    BuildActions();
    BuildBars();
    Retranslate();
    Q_EMIT LanguageChanged(language_);
    // This records the moment of the person's own Save image choice for the download handler
    // above.
    connect(page_->action(QWebEnginePage::DownloadImageToDisk), &QAction::triggered, this,
            [this] { saveImageAsked_.start(); });
    connect(page_, &QWebEnginePage::linkHovered, this, [this](const QUrl& url) {
        // Leaving the link just clicked keeps the reason it was not followed.
        if (url.isEmpty() && statusBar()->currentMessage() == Text(language_, T::ExternalLinksOff))
            return;
        // EntryOf gives 0 for anything that is not a book entry. Entries show by their shown name
        // plus any fragment instead of the internal URL.
        const size_t n = EntryOf(url, book_->Entries().size());
        QString shown = url.toDisplayString();
        if (n)
            shown = ShownEntryName(book_->Entry(n).name) +
                    (url.hasFragment() ? "#" + url.fragment() : "");
        statusBar()->showMessage(shown);
    });
    connect(page_, &QWebEnginePage::titleChanged, this, [this](const QString& title) {
        // A title that is empty or starts with the internal scheme gives way to the book's name.
        setWindowTitle(title.isEmpty() || title.startsWith(kScheme) ? bookName_ : title);
    });
    connect(page_, &QWebEnginePage::loadFinished, this, [this] {
        actBack_->setEnabled(page_->history()->canGoBack());
        actForward_->setEnabled(page_->history()->canGoForward());
        // The full-text index is started once, after the first finished load, and only for books
        // with fullTextSearch.
        if (!indexStarted_ && settings_.fullTextSearch) StartIndexing();
    });
    // The filter is installed on the whole application, so eventFilter sees events of every
    // widget. This includes the engine's inner widgets inside view_, where gestures and restricted
    // keys arrive.
    qApp->installEventFilter(this);
    if (settings_.noCopy) {
        // The engine hands selected text to the X selection (what a middle click pastes) as
        // soon as it is selected. Taken back in the same call, before this program answers
        // any other program's request for it, the text never leaves.
        QClipboard* clipboard = QGuiApplication::clipboard();
        connect(clipboard, &QClipboard::changed, this, [clipboard](QClipboard::Mode mode) {
            // Only the X selection is cleared, and only while this program owns it, so a selection
            // made by another program is left alone.
            if (mode == QClipboard::Selection && clipboard->ownsSelection())
                clipboard->clear(QClipboard::Selection);
        });
    }

    if (!settings_.border) setWindowFlag(Qt::FramelessWindowHint);
    setWindowTitle(bookName_);
}

ReaderWindow::~ReaderWindow() {
    qApp->removeEventFilter(this);
    // The indexer thread reads index_, book_ and stopIndexing_. The stop flag is set and the
    // thread joined before those members are destroyed.
    stopIndexing_ = true;
    if (indexer_.joinable()) indexer_.join();
    // The pages must go before their profile, which was created first and would go first.
    qDeleteAll(findChildren<NewWindowPage*>());
    delete view_;
    delete page_;
}

void ReaderWindow::BuildActions() {
    // Each action is owned by the window and added to it with addAction, so its shortcut works
    // even when the book hides the menu bar and toolbars.
    auto make = [this](const char* name, QKeySequence key, auto slot) {
        auto* a = new QAction(this);
        a->setObjectName(name);
        if (!key.isEmpty()) a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
        return a;
    };
    actPrint_ = make("actPrint", QKeySequence::Print, [this] {
        if (settings_.noPrint) return;
        // The printer must live until the engine has printed.
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        QPrintDialog dialog(printer.get(), this);
        if (dialog.exec() != QDialog::Accepted) return;
        // The empty lambda holds a copy of the shared printer. The single-shot connection keeps it
        // until printFinished, when the connection is dropped and the printer is released.
        connect(
            view_, &QWebEngineView::printFinished, this, [printer](bool) {},
            Qt::SingleShotConnection);
        view_->print(printer.get());
    });
    actClose_ = make("actClose", QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { close(); });
    actCopy_ =
        make("actCopy", QKeySequence(), [this] { page_->triggerAction(QWebEnginePage::Copy); });
    actSelectAll_ = make("actSelectAll", QKeySequence(),
                         [this] { page_->triggerAction(QWebEnginePage::SelectAll); });
    actFind_ = make("actFind", QKeySequence::Find, [this] { findBar_->Open(); });
    actBack_ = make("actBack", QKeySequence(Qt::ALT | Qt::Key_Left), [this] { view_->back(); });
    actForward_ =
        make("actForward", QKeySequence(Qt::ALT | Qt::Key_Right), [this] { view_->forward(); });
    // home_ is set only in Open, so Home loads the start entry only after Open has run.
    actHome_ =
        make("actHome", QKeySequence(Qt::ALT | Qt::Key_Home), [this] { view_->load(home_); });
    actSearch_ = make("actSearch", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), [this] {
        tbSearch_->show();
        edSearch_->setFocus();
        edSearch_->selectAll();
    });
    // Disabled actions cover the menus and bars. Keys the engine would handle itself are also
    // swallowed in eventFilter through KeyRestricted.
    actCopy_->setEnabled(!settings_.noCopy);
    actPrint_->setEnabled(!settings_.noPrint);
    actFind_->setEnabled(!settings_.noSearch);
    actSearch_->setVisible(settings_.fullTextSearch);
    actSearch_->setEnabled(settings_.fullTextSearch);
    actBack_->setEnabled(false);
    actForward_->setEnabled(false);
    // The page's own Copy action is the one its context menu and built-in shortcut use, so it is
    // disabled too.
    if (settings_.noCopy) page_->action(QWebEnginePage::Copy)->setEnabled(false);
    zoom_ = new ZoomActions(view_, this);
    connect(this, &ReaderWindow::LanguageChanged, zoom_, &ZoomActions::SetLanguage);
    // Zoom changes are remembered only when the window is not unattended.
    connect(zoom_, &ZoomActions::FactorChanged, this, [this](double factor) {
        if (!unattended_) memory_->SetZoom(factor);
    });
}

void ReaderWindow::BuildBars() {
    menFile_ = menuBar()->addMenu(QString());
    menFile_->setObjectName("menFile");
    menFile_->addAction(actPrint_);
    menFile_->addSeparator();
    menFile_->addAction(actClose_);
    menEdit_ = menuBar()->addMenu(QString());
    menEdit_->setObjectName("menEdit");
    menEdit_->addAction(actCopy_);
    menEdit_->addAction(actSelectAll_);
    menEdit_->addSeparator();
    menEdit_->addAction(actFind_);
    menEdit_->addAction(actSearch_);
    menView_ = menuBar()->addMenu(QString());
    menView_->setObjectName("menView");
    menView_->addActions({zoom_->ZoomIn(), zoom_->ZoomOut(), zoom_->ZoomReset()});
    // The page list goes with the navigation bar: a book without one has no list either.
    pages_ = new PageListPanel(book_, page_, this, settings_.navBar);
    menView_->addSeparator();
    menView_->addAction(pages_->toggleViewAction());
    pages_->setVisible(settings_.navBar && memory_->PageList());
    connect(this, &ReaderWindow::LanguageChanged, pages_, &PageListPanel::SetLanguage);
    menGo_ = menuBar()->addMenu(QString());
    menGo_->setObjectName("menGo");
    menGo_->addAction(actBack_);
    menGo_->addAction(actForward_);
    menGo_->addAction(actHome_);
    if (settings_.languageMenu) {
        menLanguage_ = menuBar()->addMenu(QString());
        menLanguage_->setObjectName("menLanguage");
        languages_ = new QActionGroup(this);
        // The action group makes the language items exclusive. Action i stands for language i,
        // which SetLanguage relies on when it checks languages_->actions().at(language_).
        for (int i = 0; i < kLanguageCount; ++i) {
            QAction* a = menLanguage_->addAction(LanguageName(i));
            a->setObjectName(QString("actLanguage%1").arg(i));
            a->setCheckable(true);
            a->setChecked(i == language_);
            languages_->addAction(a);
            connect(a, &QAction::triggered, this, [this, i] { SetLanguage(i); });
        }
    }
    // A hidden menu bar keeps its actions working, because they were also added to the window
    // itself.
    menuBar()->setVisible(settings_.menuBar);

    tbNavigation_ = addToolBar(QString());
    tbNavigation_->setObjectName("tbNavigation");
    tbNavigation_->setMovable(false);
    tbNavigation_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction* a : {actBack_, actForward_, actHome_, actPrint_, actFind_, actSearch_})
        tbNavigation_->addAction(a);
    auto* spacer = new QWidget(tbNavigation_);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tbNavigation_->addWidget(spacer);
    // Entry 1 is the brand-mark slot: empty when the book has none.
    lblBrandMark_ = new QLabel(tbNavigation_);
    lblBrandMark_->setObjectName("lblBrandMark");
    QPixmap mark;
    // Entry 1 is read with a cap of 4u << 20 = 4,194,304 bytes. A container error or data that is
    // not an image leaves mark null, and the label is then hidden.
    try {
        const std::string bytes =
            book_->Entries().empty() ? std::string() : book_->ReadMember(1, 4u << 20);
        mark.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                          static_cast<uint>(bytes.size()));
    } catch (const quobel::ContainerError&) {
    }
    if (!mark.isNull()) {
        // The mark is scaled to fit 40×25 while keeping its shape. For example, a 200×100 mark
        // becomes 40×20.
        lblBrandMark_->setPixmap(
            mark.scaled(40, 25, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        tbNavigation_->addWidget(lblBrandMark_);
    } else {
        lblBrandMark_->hide();
    }
    tbNavigation_->setVisible(settings_.navBar);

    // The toolbar break puts the find bar and the search bar on a row below the navigation bar.
    addToolBarBreak();
    findBar_ = new FindBar(page_, this);
    findBar_->setEnabled(!settings_.noSearch);
    addToolBar(findBar_);
    connect(this, &ReaderWindow::LanguageChanged, findBar_, &FindBar::SetLanguage);

    tbSearch_ = addToolBar(QString());
    tbSearch_->setObjectName("tbSearch");
    tbSearch_->setMovable(false);
    edSearch_ = new QLineEdit(tbSearch_);
    edSearch_->setObjectName("edSearch");
    tbSearch_->addWidget(edSearch_);
    connect(edSearch_, &QLineEdit::returnPressed, this, [this] { RunSearch(edSearch_->text()); });
    // The search bar stays hidden until actSearch_ shows it.
    tbSearch_->hide();

    statusBar()->setObjectName("sbStatus");
    statusBar()->setVisible(settings_.statusBar);

    if (settings_.extraCloseButton) {
        // Floats over the page's top right corner, so it is there whichever bars are shown.
        btnClose_ = new QToolButton(view_);
        btnClose_->setObjectName("btnClose");
        btnClose_->setText(QString::fromUtf8("\u2715"));
        btnClose_->setAutoRaise(false);
        connect(btnClose_, &QToolButton::clicked, this, &QWidget::close);
        view_->installEventFilter(this);
    }
}

void ReaderWindow::Retranslate() {
    const int l = language_;
    menFile_->setTitle(Text(l, T::File));
    menEdit_->setTitle(Text(l, T::Edit));
    menView_->setTitle(Text(l, T::View));
    menGo_->setTitle(Text(l, T::Go));
    if (menLanguage_) menLanguage_->setTitle(Text(l, T::Language));
    actPrint_->setText(Text(l, T::Print));
    actClose_->setText(Text(l, T::Close));
    actCopy_->setText(Text(l, T::Copy));
    actSelectAll_->setText(Text(l, T::SelectAll));
    actFind_->setText(Text(l, T::Find));
    actBack_->setText(Text(l, T::Back));
    actForward_->setText(Text(l, T::Forward));
    actHome_->setText(Text(l, T::Home));
    actSearch_->setText(Text(l, T::Search));
    edSearch_->setPlaceholderText(Text(l, T::SearchPrompt));
    // The '&' is dropped from the tooltip because the menu text uses it to mark a mnemonic.
    if (btnClose_) btnClose_->setToolTip(QString(Text(l, T::Close)).remove('&'));
}

void ReaderWindow::SetLanguage(int language) {
    // An out-of-range number falls back to English, as Text does, and the matching menu item is
    // checked.
    language_ = (language >= 0 && language < kLanguageCount) ? language : 0;
    if (languages_) languages_->actions().at(language_)->setChecked(true);
    Retranslate();
    Q_EMIT LanguageChanged(language_);
}

// In unattended mode the page loads but nothing else happens: no zoom, no offer to resume, no
// sizing, and the window is never shown.
void ReaderWindow::Open(const QUrl& url, bool unattended) {
    unattended_ = unattended;
    home_ = EntryUrl(settings_.startEntry);
    view_->load(url.isEmpty() ? home_ : url);
    if (unattended_) return;
    view_->setZoomFactor(memory_->Zoom());
    // Where the book was left, unless that is its start (a help topic asks for its own page).
    const BookPlace place = memory_->Place();
    // A resume offer is made only when no URL was asked for and the stored entry exists and is
    // shown by the engine. Also, the entry must not be the start page at its top. For example,
    // with startEntry 5, place {5, 0, 0} gives no offer, while {5, 0, 300} does.
    if (url.isEmpty() && place.entry && place.entry <= book_->Entries().size() &&
        ShownByEngine(book_->Entry(place.entry).name) &&
        (place.entry != settings_.startEntry || place.scrollY > 0))
        resume_->Offer(EntryUrl(place.entry), {place.scrollX, place.scrollY},
                       EntryTitle(*book_, place.entry));
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect screenArea = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Mode 1 maximizes and returns before the fitting below. Mode 2 uses the book's size, clipped
    // to the screen. Any other mode takes three quarters of the available area, for example
    // 1920×1040 becomes 1440×780.
    switch (settings_.windowMode) {
        case 1:
            showMaximized();
            return;
        case 2:
            // Never larger than the screen: a fixed window would hide its own close box.
            resize(std::min(settings_.width, screenArea.width()),
                   std::min(settings_.height, screenArea.height()));
            break;
        default:
            resize(screenArea.size() * 3 / 4);
    }
    show();
    // With its frame the window must still fit, its title bar on the screen.
    const QRect frame = frameGeometry();
    const QSize extra = frame.size() - size();
    if (frame.width() > screenArea.width() || frame.height() > screenArea.height())
        resize(std::max(100, screenArea.width() - extra.width()),
               std::max(100, screenArea.height() - extra.height()));
    if (!screenArea.contains(frameGeometry())) move(screenArea.topLeft());
    // A fixed border freezes the size reached after this fitting.
    if (settings_.fixedBorder) setFixedSize(size());
}

// A page of at most a hundred results from result from on, the number of all pages found
// above them and a link to the next hundred below.
QByteArray ReaderWindow::SearchPage(const QString& query, int from) const {
    constexpr int kPerPage = 100;
    const int l = language_;
    QString html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" +
        (Text(l, T::ResultsFor) + " " + query).toHtmlEscaped() +
        "</title><style>body{font-family:sans-serif;font-size:10pt}li{margin-bottom:.6em}"
        ".hits{color:#666}</style></head><body><h3>" +
        (Text(l, T::ResultsFor) + " \"" + query + "\"").toHtmlEscaped() + "</h3>";
    // Until the indexer thread has finished, every search page only says that the index is
    // pending.
    if (!index_->Ready()) {
        html += "<p>" + Text(l, T::IndexPending).toHtmlEscaped() + "</p>";
    } else {
        const SearchIndex::Results found = index_->Find(query, from, kPerPage);
        if (found.total == 0)
            html += "<p id=\"none\">" + Text(l, T::NoResults).toHtmlEscaped() + "</p>";
        else
            html += "<p id=\"total\">" +
                    CountText(l, T::PagesFoundOne, T::PagesFoundMany, found.total).toHtmlEscaped() +
                    "</p>";
        // The list's start attribute continues the numbering across pages; from = 100 numbers the
        // first result 101.
        html += QString("<ol start=\"%1\">").arg(from + 1);
        for (const auto& h : found.hits)
            html +=
                QString("<li><a href=\"%1\">%2</a> <span class=\"hits\">(%3)</span><br>%4</li>")
                    .arg(EntryUrl(h.entry).toString(), h.title.toHtmlEscaped(),
                         CountText(l, T::HitOne, T::HitMany, h.hits).toHtmlEscaped(), h.snippet);
        html += "</ol>";
        // For example, with total 250, from = 100 and 100 hits, next = 200 < 250 and a link to
        // from=200 appears. On that last page 200 + 50 = 250, so no link follows.
        const int next = from + static_cast<int>(found.hits.size());
        if (!found.hits.empty() && next < found.total)
            html += QString("<p><a id=\"more\" href=\"search?q=%1&amp;from=%2\">%3</a></p>")
                        .arg(QString::fromLatin1(QUrl::toPercentEncoding(query)).toHtmlEscaped(),
                             QString::number(next), Text(l, T::MoreResults).toHtmlEscaped());
    }
    return (html + "</body></html>").toUtf8();
}

void ReaderWindow::RunSearch(const QString& query) {
    // There is no search without fullTextSearch or with a query that is blank after trimming.
    if (!settings_.fullTextSearch || query.trimmed().isEmpty()) return;
    QUrl url;
    url.setScheme(kScheme);
    url.setHost(kHost);
    url.setPath("/search");
    url.setQuery("q=" + QString::fromLatin1(QUrl::toPercentEncoding(query.trimmed())));
    const QString frame = QString::fromStdString(settings_.searchTargetFrame);
    if (frame.isEmpty()) return view_->load(url);
    const QString call =
        QString("%1(%2, %3)")
            .arg(kFindFrameScript,
                 "'" + QString(frame).replace('\\', "\\\\").replace('\'', "\\'") + "'",
                 "'" + url.toString(QUrl::FullyEncoded) + "'");
    // The callback runs after the script, asynchronously. A false or missing result, meaning no
    // frame of that name, loads the results in the whole view instead.
    page_->runJavaScript(call, [this, url](const QVariant& found) {
        if (!found.toBool()) view_->load(url);
    });
}

void ReaderWindow::StartIndexing() {
    indexStarted_ = true;
    // The thread builds index_ from the book and checks stopIndexing_, which closeEvent and the
    // destructor set. IndexReady is queued to the GUI thread only if the build was not stopped.
    indexer_ = std::thread([this] {
        index_->Build(*book_, stopIndexing_);
        if (!stopIndexing_)
            QMetaObject::invokeMethod(
                this, [this] { Q_EMIT IndexReady(); }, Qt::QueuedConnection);
    });
}

void ReaderWindow::NewPage() {
    // ReaderPage calls this for each main-frame navigation that stays in the book, and it is
    // passed on to the scheme handler.
    handler_->NewPage();
}

bool ReaderWindow::TakeUserGesture() {
    // A gesture is used up when read, so one click or key opens at most one thing. It counts only
    // within 1000 ms of the spontaneous click or Return, Enter or Space that eventFilter recorded,
    // and never when unattended.
    const bool fresh = lastGesture_.isValid() && lastGesture_.elapsed() < 1000;
    lastGesture_.invalidate();
    return fresh && !unattended_;
}

bool ReaderWindow::ScriptDialog(const QString& text, bool question, const QString& defaultValue,
                                QString* result) {
    // When dialogs are turned off, unattended, or a dialog is already open, the answer is false at
    // once. An alert then simply does not appear.
    if (scriptDialogsOff_ || unattended_ || scriptDialog_) return false;
    // Not modal: the window's close box, Alt+F4 and Ctrl+Q keep working while it is shown.
    auto* dialog = new QDialog(this);
    dialog->setObjectName("dlgScript");
    dialog->setWindowTitle(windowTitle());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    auto* label = new QLabel(dialog);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // Only the first 2000 characters of a script's text are shown.
    label->setText(text.left(2000));
    layout->addWidget(label);
    QLineEdit* edit = nullptr;
    if (result) {
        edit = new QLineEdit(defaultValue, dialog);
        layout->addWidget(edit);
    }
    auto* stop = new QCheckBox(Text(language_, T::NoMoreDialogs), dialog);
    stop->setObjectName("chkNoMoreDialogs");
    layout->addWidget(stop);
    auto* buttons = new QDialogButtonBox(
        question ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel : QDialogButtonBox::Ok, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(Text(language_, T::Ok));
    if (question) buttons->button(QDialogButtonBox::Cancel)->setText(Text(language_, T::Cancel));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    bool accepted = false;
    // The local event loop holds the script's call until the non-modal dialog is answered. The
    // destroyed connection also ends the wait if the dialog goes away without finishing.
    QEventLoop loop;
    connect(dialog, &QDialog::finished, &loop, [&](int code) {
        accepted = code == QDialog::Accepted;
        if (stop->isChecked()) scriptDialogsOff_ = true;
        if (edit && result) *result = edit->text();
        loop.quit();
    });
    connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    // scriptDialog_ lets closeEvent, EndBySignal and Ctrl+Q in eventFilter reject the waiting
    // dialog.
    scriptDialog_ = dialog;
    dialog->show();
    loop.exec();
    // An alert always returns false. For a prompt the edited text is written to result whichever
    // button ends it, but true comes only from Ok.
    return accepted && question;
}

void ReaderWindow::EndBySignal() {
    scriptDialogsOff_ = true;
    // closeConfirmed_ skips the end password in closeEvent, so a signal closes the window without
    // any question.
    closeConfirmed_ = true;
    if (scriptDialog_) scriptDialog_->reject();
    close();
}

void ReaderWindow::OpenExtra(size_t n) {
    const std::string& name = book_->Entry(n).name;
    if (!OpenableExtra(name)) {
        statusBar()->showMessage(Text(language_, T::CannotOpen) + " " + ShownEntryName(name));
        return;
    }
    // The file on disk is named by SafeEntryFileName. The person is asked with the shown entry
    // name, unless the book opens extras without asking.
    const QString fileName = QString::fromStdString(SafeEntryFileName(n, name));
    if (!settings_.openWithoutAsking && !confirmOpen(ShownEntryName(name))) return;
    // The temporary folder is made on the first extra and kept for the window's life. Every
    // extracted file goes into it.
    if (!extraFolder_) extraFolder_ = std::make_unique<QTemporaryDir>();  // private: mode 0700
    QFile out(extraFolder_->filePath(fileName));
    bool ok = extraFolder_->isValid() && out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (ok) {
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);  // never executable
        try {
            // Streaming is capped at the handler's kMemberLimit. A short write is turned into a
            // ContainerError so it takes the same failure path as a damaged entry.
            book_->StreamMember(n, EntrySchemeHandler::kMemberLimit, [&](std::string_view piece) {
                if (out.write(piece.data(), static_cast<qint64>(piece.size())) !=
                    static_cast<qint64>(piece.size()))
                    throw quobel::ContainerError("write failed");
            });
        } catch (const quobel::ContainerError&) {
            ok = false;
        }
        out.close();
    }
    // One warning covers every failure: the folder, opening the file, streaming it, or the desktop
    // refusing to open it.
    if (!ok || !openExternally(QUrl::fromLocalFile(out.fileName())))
        QMessageBox::warning(this, windowTitle(), Text(language_, T::CannotOpen));
}

void ReaderWindow::OpenExternalLink(const QUrl& url) {
    if (!settings_.noExternalLinks) {
        openExternally(url);
        return;
    }
    // The person clicked and nothing happens: the reason is said where they look, in the
    // status bar, or beside the pointer when the book hides the bar.
    const QString why = Text(language_, T::ExternalLinksOff);
    statusBar()->showMessage(why, 8000);
    if (!statusBar()->isVisible()) QToolTip::showText(QCursor::pos(), why, view_);
}

void ReaderWindow::ShowContextMenu(const QPoint& pos) {
    // Menu items are matched to page actions by pointer. A non-separator item that matches no
    // WebAction is removed as well, and an empty menu is deleted instead of shown.
    QMenu* menu = view_->createStandardContextMenu();
    for (QAction* a : menu->actions()) {
        bool allowed = a->isSeparator();
        for (int w = 0; w < QWebEnginePage::WebActionCount && !allowed; ++w)
            if (page_->action(static_cast<QWebEnginePage::WebAction>(w)) == a)
                allowed =
                    ContextActionAllowed(static_cast<QWebEnginePage::WebAction>(w), settings_);
        if (!allowed) menu->removeAction(a);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName("mnuContext");
    if (!menu->actions().isEmpty())
        menu->popup(view_->mapToGlobal(pos));
    else
        delete menu;
}

bool ReaderWindow::KeyRestricted(const QKeyEvent& key) const {
    // Only Ctrl, Shift and Alt count. Other modifiers, such as Meta, neither block nor allow a
    // key.
    const auto mods = key.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const int k = key.key();
    const bool ctrl = mods & Qt::ControlModifier;
    if (settings_.noPrintScreen && (k == Qt::Key_Print || k == Qt::Key_SysReq)) return true;
    if (settings_.noCopy && ((ctrl && (k == Qt::Key_C || k == Qt::Key_X || k == Qt::Key_Insert)) ||
                             (k == Qt::Key_Copy || k == Qt::Key_Cut)))
        return true;
    if (settings_.noPrint && ctrl && k == Qt::Key_P) return true;
    // Ctrl+F and F3 are blocked, but Ctrl+Shift+F, the full-text search shortcut, is not.
    if (settings_.noSearch && ((ctrl && k == Qt::Key_F && !(mods & Qt::ShiftModifier)) ||
                               k == Qt::Key_F3 || k == Qt::Key_Find))
        return true;
    if (settings_.noSaveImage && ctrl && k == Qt::Key_S) return true;
    return false;
}

bool ReaderWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool onPage = widget && (widget == view_ || view_->isAncestorOf(widget));
    // Spontaneous events come from the window system, not from the program, so a click or key sent
    // by a script does not start lastGesture_.
    if (onPage && event->spontaneous()) {
        // The person's own click or key on the page, which a script cannot make.
        if (event->type() == QEvent::MouseButtonRelease) lastGesture_.start();
        if (event->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(event)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space)
                lastGesture_.start();
        }
    }
    if (scriptDialog_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Q &&
        (static_cast<QKeyEvent*>(event)->modifiers() & Qt::ControlModifier)) {
        // A script's dialog does not keep the reader open: Ctrl+Q ends it and closes.
        QTimer::singleShot(0, this, &QWidget::close);
        scriptDialogsOff_ = true;
        scriptDialog_->reject();
        return true;
    }
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        // Both the ShortcutOverride and the KeyPress are swallowed, so neither a window shortcut
        // nor the page's own handling sees a restricted key.
        if (KeyRestricted(*static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
    }
    if (watched == view_ && btnClose_ && event->type() == QEvent::Resize) {
        btnClose_->adjustSize();
        // This keeps the close button 4 pixels in from the view's top right corner at every size.
        btnClose_->move(view_->width() - btnClose_->width() - 4, 4);
        btnClose_->raise();
    }
    return QMainWindow::eventFilter(watched, event);
}

void ReaderWindow::closeEvent(QCloseEvent* event) {
    if (scriptDialog_) {
        // Closing ends the page's dialogs first, then closes as always.
        scriptDialogsOff_ = true;
        scriptDialog_->reject();
    }
    // A wrong or cancelled password leaves the window open with a warning. Once the password is
    // right, closeConfirmed_ stops it being asked again.
    if (settings_.endPasswordOn && !closeConfirmed_) {
        if (!AskPassword(this, language_, windowTitle(), Text(language_, T::EndPassword),
                         settings_.endPassword)) {
            QMessageBox::warning(this, windowTitle(), Text(language_, T::WrongPassword));
            event->ignore();
            return;
        }
        closeConfirmed_ = true;
    }
    // Indexing is told to stop here; the destructor joins the thread later.
    stopIndexing_ = true;
    if (!unattended_) Remember();
    event->accept();
}

void ReaderWindow::Remember() {
    // Ctrl+wheel zooms in the engine, without the commands.
    if (view_->zoomFactor() != memory_->Zoom()) memory_->SetZoom(view_->zoomFactor());
    if (settings_.navBar && pages_->isVisible() != memory_->PageList())
        memory_->SetPageList(pages_->isVisible());
    // The place is saved only when the shown URL is a book entry; otherwise the earlier place
    // stays.
    if (const size_t n = EntryOf(page_->url(), book_->Entries().size()))
        memory_->SetPlace({n, page_->scrollPosition().x(), page_->scrollPosition().y()});
}

bool AskPassword(QWidget* parent, int language, const QString& title, const QString& prompt,
                 const std::string& expected) {
    QInputDialog dialog(parent);
    dialog.setObjectName("dlgPassword");
    dialog.setWindowTitle(title);
    dialog.setOkButtonText(Text(language, T::Ok));
    dialog.setCancelButtonText(Text(language, T::Cancel));
    dialog.setLabelText(prompt);
    dialog.setTextEchoMode(QLineEdit::Password);
    // Cancel counts as a wrong password.
    if (dialog.exec() != QDialog::Accepted) return false;
    // The book holds its passwords in the Windows ANSI code page.
    QStringDecoder ansi("windows-1252");
    const QString want = ansi.isValid() ? ansi.decode(QByteArray::fromStdString(expected))
                                        : QString::fromLatin1(expected);
    // Both sides are trimmed, so leading or trailing spaces in the typed or stored password do not
    // matter.
    return dialog.textValue().trimmed() == want.trimmed();
}

}  // namespace qbkview
