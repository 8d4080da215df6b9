// The preview's HTML view on Qt WebEngine (see HtmlView.h).
#include "html/HtmlView.h"

#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlScheme>
#include <QWebEngineView>

#include "html/HtmlPage.h"
#include "html/PageScript.h"
#include "html/SchemeHandler.h"
#include "html/ViewUrls.h"
#include "platform/Paths.h"
#include "platform/Strings.h"

namespace quobel {

void HtmlView::RegisterScheme() {
    // The flags let pages under this scheme reach local content and count as a secure context.
    // Path syntax lets relative references resolve against the page's folder.
    QWebEngineUrlScheme scheme(kViewScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed |
                    QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

HtmlView::HtmlView(FileSystem& fs, QWidget* parent)
    : QWidget(parent), fs_(fs), profile_(std::make_unique<QWebEngineProfile>()) {
    // With no HTTP cache, every request reaches the scheme handler again, so changed files and
    // replaced memory pages show their current text.
    profile_->setHttpCacheType(QWebEngineProfile::NoCache);
    handler_ = std::make_unique<SchemeHandler>(*this);
    profile_->installUrlSchemeHandler(kViewScheme, handler_.get());

    QWebEngineScript script;
    script.setName("quobel");
    script.setSourceCode(PageScriptSource());
    // The script runs in the page's own world once the document is ready, and in every frame. Its
    // own guard keeps a repeated run from adding its listeners twice.
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    profile_->scripts()->insert(script);

    engine_ = new QWebEngineView(this);
    page_ = new HtmlPage(profile_.get(), *this);
    page_->setBackgroundColor(Qt::white);
    engine_->setPage(page_);
    QWebEngineSettings* settings = page_->settings();
    // A load does not take keyboard focus from the other windows.
    settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    // Pages that declare no charset are read as windows-1252.
    settings->setDefaultTextEncoding("windows-1252");
    SetDefaultFonts("Times New Roman", "Courier New");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(engine_);
    setFocusProxy(engine_);

    // An empty url means the mouse left the link; the owner then gets "". URLs of the view's
    // scheme are turned back into Windows paths with their fragment.
    connect(page_, &QWebEnginePage::linkHovered, this, [this](const QString& url) {
        if (!onHotSpotCovered) return;
        QUrl u(url);
        std::string target = url.toStdString();
        if (u.scheme() == kViewScheme) {
            target = PathOfUrl(u);
            if (u.hasFragment()) target += "#" + u.fragment().toStdString();
        }
        onHotSpotCovered(url.isEmpty() ? std::string() : target);
    });
    connect(page_, &QWebEnginePage::loadStarted, this, [this] { loading_ = true; });
    // The engine's focus proxy may exist only after the first page has loaded, so the watch is
    // retried on every finished load.
    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        loading_ = false;
        WatchFocusProxy();
        Q_EMIT loadFinished(ok);
    });
    connect(page_, &QWebEnginePage::urlChanged, this, [this] {
        // The title is cleared because the script reports a new title only when the mouse moves.
        title_.clear();
        if (onHistoryChange) onHistoryChange();
    });
    WatchFocusProxy();
}

HtmlView::~HtmlView() {
    // The page must go before its profile.
    delete engine_;
    // The destructor body runs before members and Qt children are destroyed. Without these
    // deletes, profile_ would be gone while the page still existed.
    delete page_;
    page_ = nullptr;
}

void HtmlView::SetDefaultFonts(const QString& standard, const QString& fixed) {
    QWebEngineSettings* settings = page_->settings();
    settings->setFontFamily(QWebEngineSettings::StandardFont, standard);
    // Serif text uses the same family as the standard font.
    settings->setFontFamily(QWebEngineSettings::SerifFont, standard);
    settings->setFontFamily(QWebEngineSettings::FixedFont, fixed);
}

void HtmlView::LoadFile(const std::string& windowsPath) {
    // The file is not read here; the URL is served by SchemeHandler when the engine requests it.
    page_->load(UrlOfPath(FullPath(windowsPath)));
}

void HtmlView::LoadText(const std::string& html, const std::string& reportedName) {
    const std::string path = FullPath(reportedName);
    // The key is upper-cased so that SchemeHandler finds the text whatever the case of the
    // requested path. A second LoadText under the same name replaces the earlier text.
    memoryPages_[UpperAscii(path)] = html;
    page_->load(UrlOfPath(path));
}

void HtmlView::Clear() {
    // Clearing the history after the empty page leaves back and forward disabled.
    page_->setHtml(QString());
    page_->history()->clear();
    if (onHistoryChange) onHistoryChange();
}

std::string HtmlView::CurrentFile() const {
    return PathOfUrl(page_->url());
}

bool HtmlView::CanGoBack() const {
    return page_->history()->canGoBack();
}
bool HtmlView::CanGoForward() const {
    return page_->history()->canGoForward();
}
void HtmlView::GoBack() {
    page_->triggerAction(QWebEnginePage::Back);
}
void HtmlView::GoForward() {
    page_->triggerAction(QWebEnginePage::Forward);
}

void HtmlView::SetContextMenu(QMenu* menu) {
    // The custom policy replaces the engine's own context menu with the owner's menu.
    engine_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(engine_, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& at) { menu->popup(engine_->mapToGlobal(at)); });
}

QWidget* HtmlView::FocusTarget() const {
    // Before the first page creates the proxy, the engine widget itself takes focus.
    return engine_->focusProxy() ? engine_->focusProxy() : engine_;
}

void HtmlView::WatchFocusProxy() {
    // The engine draws into a child widget that it creates with the first page; mouse and
    // keys arrive there.
    QWidget* proxy = engine_->focusProxy();
    // Re-installing on the same proxy would add a second filter.
    if (!proxy || proxy == watchedProxy_) return;
    proxy->installEventFilter(this);
    proxy->setMouseTracking(true);
    watchedProxy_ = proxy;
}

bool HtmlView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedProxy_) {
        switch (event->type()) {
            case QEvent::MouseMove:
                if (onMouseMove) onMouseMove();
                break;
            case QEvent::KeyPress: {
                auto* key = static_cast<QKeyEvent*>(event);
                // Returning true consumes the key, so the page never sees it.
                if (onKeyDown && onKeyDown(key->key(), key->modifiers())) return true;
                break;
            }
            case QEvent::ToolTip:
                // The engine's own tooltip is swallowed.
                return true;  // titles are shown by the owner's hint
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void HtmlView::ScriptMessage(const QString& message) {
    if (message.startsWith(QLatin1String(kTitleMessage))) {
        // Everything after the prefix is the title. An empty remainder means no title.
        title_ = message.mid(int(strlen(kTitleMessage))).toStdString();
        return;
    }
    if (message.startsWith(QLatin1String(kFormMessage))) {
        // Invalid JSON yields an empty object, so every field becomes "" and results stays empty.
        const QJsonObject o =
            QJsonDocument::fromJson(message.mid(int(strlen(kFormMessage))).toUtf8()).object();
        FormSubmission form{o["action"].toString().toStdString(),
                            o["target"].toString().toStdString(),
                            o["enctype"].toString().toStdString(),
                            o["method"].toString().toStdString(),
                            {}};
        for (const QJsonValue& r : o["results"].toArray())
            form.results.push_back(r.toString().toStdString());
        if (onFormSubmit) onFormSubmit(form);
    }
}

}  // namespace quobel
