// The reader's window: bars, restrictions, search, extra files and the end password.
#include "reader/ReaderWindow.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStatusBar>
#include <QStringDecoder>
#include <QToolBar>
#include <QToolButton>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "reader/EntryScheme.h"
#include "reader/ReaderTexts.h"

namespace qbkview {

namespace {

// Copy and print refused inside the page as well, where the engine acts without our actions.
QString RestrictionScript(const BookSettings& s) {
    QString js;
    if (s.noCopy)
        js +=
            "['copy','cut'].forEach(function(t){document.addEventListener(t,function(e){e."
            "preventDefault();"
            "e.stopImmediatePropagation();},true);});";
    if (s.noPrint) js += "window.print=function(){};";
    return js;
}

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

ReaderPage::ReaderPage(QWebEngineProfile* profile, ReaderWindow& window)
    : QWebEnginePage(profile, &window), window_(window) {}

bool ReaderPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    const QString scheme = url.scheme();
    if (scheme == kScheme) {
        const size_t n = EntryOf(url, window_.Book().Entries().size());
        if (n && !ShownByEngine(window_.Book().Entry(n).name)) {
            window_.OpenExtra(n);
            return false;
        }
        return true;
    }
    if (scheme == "about" || scheme == "data") return true;
    // Links to the web and mail that the reader's user follows go to the desktop, when the
    // book allows; nothing else (frames, refreshes, scripts) leaves the book.
    Q_UNUSED(isMainFrame);
    if (type == NavigationTypeLinkClicked || type == NavigationTypeFormSubmitted)
        window_.OpenExternalLink(url);
    return false;
}

QWebEnginePage* ReaderPage::createWindow(WebWindowType) {
    // A link meant for a new window opens in this one; the reader has a single window.
    return this;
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
    openExternally = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    confirmOpen = [this](const QString& fileName) {
        return QMessageBox::question(this, windowTitle(),
                                     Text(language_, T::OpenExtra).arg(fileName)) ==
               QMessageBox::Yes;
    };

    // No storage name: an off-the-record profile that keeps nothing on disk.
    profile_ = new QWebEngineProfile(this);
    profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    handler_ = new EntrySchemeHandler(*book_, this);
    handler_->notFoundText = [this] { return Text(language_, T::NotFound); };
    handler_->searchPage = [this](const QString& q) { return SearchPage(q); };
    profile_->installUrlSchemeHandler(kScheme, handler_);
    interceptor_ = new ContainerOnlyInterceptor(this);
    profile_->setUrlRequestInterceptor(interceptor_);
    connect(profile_, &QWebEngineProfile::downloadRequested, this,
            [this](QWebEngineDownloadRequest* d) {
                // Only "Save image" starts a download here, and only when the book allows it.
                if (settings_.noSaveImage || d->isSavePageDownload()) return d->cancel();
                d->accept();
            });
    const QString restrictions = RestrictionScript(settings_);
    if (!restrictions.isEmpty()) {
        QWebEngineScript script;
        script.setName("restrictions");
        script.setSourceCode(restrictions);
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setRunsOnSubFrames(true);
        profile_->scripts()->insert(script);
    }

    page_ = new ReaderPage(profile_, *this);
    view_ = new QWebEngineView(this);
    view_->setObjectName("view");
    view_->setPage(page_);
    QWebEngineSettings* ws = page_->settings();
    ws->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    ws->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    ws->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    ws->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_, &QWidget::customContextMenuRequested, this, &ReaderWindow::ShowContextMenu);
    connect(page_, &QWebEnginePage::printRequested, this, [this] {
        if (!settings_.noPrint) actPrint_->trigger();
    });
    setCentralWidget(view_);

    BuildActions();
    BuildBars();
    Retranslate();
    connect(page_, &QWebEnginePage::linkHovered, this, [this](const QUrl& url) {
        const size_t n = EntryOf(url, book_->Entries().size());
        QString shown = url.toDisplayString();
        if (n)
            shown = QString::fromStdString(book_->Entry(n).name) +
                    (url.hasFragment() ? "#" + url.fragment() : "");
        statusBar()->showMessage(shown);
    });
    connect(page_, &QWebEnginePage::titleChanged, this, [this](const QString& title) {
        setWindowTitle(title.isEmpty() || title.startsWith(kScheme) ? bookName_ : title);
    });
    connect(page_, &QWebEnginePage::loadFinished, this, [this] {
        actBack_->setEnabled(page_->history()->canGoBack());
        actForward_->setEnabled(page_->history()->canGoForward());
        if (!indexStarted_ && settings_.fullTextSearch) StartIndexing();
    });
    qApp->installEventFilter(this);

    if (!settings_.border) setWindowFlag(Qt::FramelessWindowHint);
    setWindowTitle(bookName_);
}

ReaderWindow::~ReaderWindow() {
    qApp->removeEventFilter(this);
    stopIndexing_ = true;
    if (indexer_.joinable()) indexer_.join();
    // The page must go before its profile, which was created first and would go first.
    delete view_;
    delete page_;
}

void ReaderWindow::BuildActions() {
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
    actFind_ = make("actFind", QKeySequence::Find, [this] {
        tbFind_->show();
        edFind_->setFocus();
        edFind_->selectAll();
    });
    actBack_ = make("actBack", QKeySequence(Qt::ALT | Qt::Key_Left), [this] { view_->back(); });
    actForward_ =
        make("actForward", QKeySequence(Qt::ALT | Qt::Key_Right), [this] { view_->forward(); });
    actHome_ =
        make("actHome", QKeySequence(Qt::ALT | Qt::Key_Home), [this] { view_->load(home_); });
    actSearch_ = make("actSearch", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), [this] {
        tbSearch_->show();
        edSearch_->setFocus();
        edSearch_->selectAll();
    });
    actCopy_->setEnabled(!settings_.noCopy);
    actPrint_->setEnabled(!settings_.noPrint);
    actFind_->setEnabled(!settings_.noSearch);
    actSearch_->setVisible(settings_.fullTextSearch);
    actSearch_->setEnabled(settings_.fullTextSearch);
    actBack_->setEnabled(false);
    actForward_->setEnabled(false);
    if (settings_.noCopy) page_->action(QWebEnginePage::Copy)->setEnabled(false);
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
    menGo_ = menuBar()->addMenu(QString());
    menGo_->setObjectName("menGo");
    menGo_->addAction(actBack_);
    menGo_->addAction(actForward_);
    menGo_->addAction(actHome_);
    if (settings_.languageMenu) {
        menLanguage_ = menuBar()->addMenu(QString());
        menLanguage_->setObjectName("menLanguage");
        languages_ = new QActionGroup(this);
        for (int i = 0; i < kLanguageCount; ++i) {
            QAction* a = menLanguage_->addAction(LanguageName(i));
            a->setObjectName(QString("actLanguage%1").arg(i));
            a->setCheckable(true);
            a->setChecked(i == language_);
            languages_->addAction(a);
            connect(a, &QAction::triggered, this, [this, i] { SetLanguage(i); });
        }
    }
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
    try {
        const std::string bytes =
            book_->Entries().empty() ? std::string() : book_->ReadMember(1, 4u << 20);
        mark.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                          static_cast<uint>(bytes.size()));
    } catch (const quobel::ContainerError&) {
    }
    if (!mark.isNull()) {
        lblBrandMark_->setPixmap(
            mark.scaled(40, 25, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        tbNavigation_->addWidget(lblBrandMark_);
    } else {
        lblBrandMark_->hide();
    }
    tbNavigation_->setVisible(settings_.navBar);

    addToolBarBreak();
    tbFind_ = addToolBar(QString());
    tbFind_->setObjectName("tbFind");
    tbFind_->setMovable(false);
    edFind_ = new QLineEdit(tbFind_);
    edFind_->setObjectName("edFind");
    tbFind_->addWidget(edFind_);
    connect(edFind_, &QLineEdit::returnPressed, this, [this] { FindOnPage(edFind_->text()); });
    tbFind_->hide();

    tbSearch_ = addToolBar(QString());
    tbSearch_->setObjectName("tbSearch");
    tbSearch_->setMovable(false);
    edSearch_ = new QLineEdit(tbSearch_);
    edSearch_->setObjectName("edSearch");
    tbSearch_->addWidget(edSearch_);
    connect(edSearch_, &QLineEdit::returnPressed, this, [this] { RunSearch(edSearch_->text()); });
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
    edFind_->setPlaceholderText(Text(l, T::FindPrompt));
    edSearch_->setPlaceholderText(Text(l, T::SearchPrompt));
    if (btnClose_) btnClose_->setToolTip(QString(Text(l, T::Close)).remove('&'));
}

void ReaderWindow::SetLanguage(int language) {
    language_ = (language >= 0 && language < kLanguageCount) ? language : 0;
    if (languages_) languages_->actions().at(language_)->setChecked(true);
    Retranslate();
}

void ReaderWindow::Open(const QUrl& url) {
    home_ = EntryUrl(settings_.startEntry);
    view_->load(url.isEmpty() ? home_ : url);
    switch (settings_.windowMode) {
        case 1:
            showMaximized();
            return;
        case 2:
            resize(settings_.width, settings_.height);
            break;
        default:
            if (QScreen* screen = QGuiApplication::primaryScreen())
                resize(screen->availableGeometry().size() * 3 / 4);
    }
    if (settings_.fixedBorder) setFixedSize(size());
    show();
}

void ReaderWindow::FindOnPage(const QString& text) {
    if (!settings_.noSearch) page_->findText(text);
}

QByteArray ReaderWindow::SearchPage(const QString& query) const {
    const int l = language_;
    QString html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" +
        (Text(l, T::ResultsFor) + " " + query).toHtmlEscaped() +
        "</title><style>body{font-family:sans-serif;font-size:10pt}li{margin-bottom:.6em}"
        ".hits{color:#666}</style></head><body><h3>" +
        (Text(l, T::ResultsFor) + " \"" + query + "\"").toHtmlEscaped() + "</h3>";
    if (!index_->Ready()) {
        html += "<p>" + Text(l, T::IndexPending).toHtmlEscaped() + "</p>";
    } else {
        const auto hits = index_->Find(query);
        if (hits.empty())
            html += "<p id=\"none\">" + Text(l, T::NoResults).toHtmlEscaped() + "</p>";
        html += "<ol>";
        for (const auto& h : hits)
            html +=
                QString("<li><a href=\"%1\">%2</a> <span class=\"hits\">(%3 %4)</span><br>%5</li>")
                    .arg(EntryUrl(h.entry).toString(), h.title.toHtmlEscaped(),
                         QString::number(h.hits), Text(l, T::Hits), h.snippet);
        html += "</ol>";
    }
    return (html + "</body></html>").toUtf8();
}

void ReaderWindow::RunSearch(const QString& query) {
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
    page_->runJavaScript(call, [this, url](const QVariant& found) {
        if (!found.toBool()) view_->load(url);
    });
}

void ReaderWindow::StartIndexing() {
    indexStarted_ = true;
    indexer_ = std::thread([this] {
        index_->Build(*book_, stopIndexing_);
        if (!stopIndexing_)
            QMetaObject::invokeMethod(
                this, [this] { Q_EMIT IndexReady(); }, Qt::QueuedConnection);
    });
}

void ReaderWindow::OpenExtra(size_t n) {
    const std::string& name = book_->Entry(n).name;
    const QString fileName = QString::fromStdString(SafeEntryFileName(n, name));
    if (!settings_.openWithoutAsking && !confirmOpen(QString::fromStdString(name))) return;
    if (!extraFolder_) extraFolder_ = std::make_unique<QTemporaryDir>();  // private: mode 0700
    QFile out(extraFolder_->filePath(fileName));
    bool ok = extraFolder_->isValid() && out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (ok) {
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);  // never executable
        try {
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
    if (!ok || !openExternally(QUrl::fromLocalFile(out.fileName())))
        QMessageBox::warning(this, windowTitle(), Text(language_, T::CannotOpen));
}

void ReaderWindow::OpenExternalLink(const QUrl& url) {
    if (!settings_.noExternalLinks) openExternally(url);
}

void ReaderWindow::ShowContextMenu(const QPoint& pos) {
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
    const auto mods = key.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const int k = key.key();
    const bool ctrl = mods & Qt::ControlModifier;
    if (settings_.noPrintScreen && (k == Qt::Key_Print || k == Qt::Key_SysReq)) return true;
    if (settings_.noCopy && ((ctrl && (k == Qt::Key_C || k == Qt::Key_X || k == Qt::Key_Insert)) ||
                             (k == Qt::Key_Copy || k == Qt::Key_Cut)))
        return true;
    if (settings_.noPrint && ctrl && k == Qt::Key_P) return true;
    if (settings_.noSearch && ((ctrl && k == Qt::Key_F && !(mods & Qt::ShiftModifier)) ||
                               k == Qt::Key_F3 || k == Qt::Key_Find))
        return true;
    if (settings_.noSaveImage && ctrl && k == Qt::Key_S) return true;
    return false;
}

bool ReaderWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        if (KeyRestricted(*static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
    }
    if (watched == view_ && btnClose_ && event->type() == QEvent::Resize) {
        btnClose_->adjustSize();
        btnClose_->move(view_->width() - btnClose_->width() - 4, 4);
        btnClose_->raise();
    }
    return QMainWindow::eventFilter(watched, event);
}

void ReaderWindow::closeEvent(QCloseEvent* event) {
    if (settings_.endPasswordOn && !closeConfirmed_) {
        if (!AskPassword(this, windowTitle(), Text(language_, T::EndPassword),
                         settings_.endPassword)) {
            QMessageBox::warning(this, windowTitle(), Text(language_, T::WrongPassword));
            event->ignore();
            return;
        }
        closeConfirmed_ = true;
    }
    stopIndexing_ = true;
    event->accept();
}

bool AskPassword(QWidget* parent, const QString& title, const QString& prompt,
                 const std::string& expected) {
    QInputDialog dialog(parent);
    dialog.setObjectName("dlgPassword");
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextEchoMode(QLineEdit::Password);
    if (dialog.exec() != QDialog::Accepted) return false;
    // The book holds its passwords in the Windows ANSI code page.
    QStringDecoder ansi("windows-1252");
    const QString want = ansi.isValid() ? ansi.decode(QByteArray::fromStdString(expected))
                                        : QString::fromLatin1(expected);
    return dialog.textValue().trimmed() == want.trimmed();
}

}  // namespace qbkview
