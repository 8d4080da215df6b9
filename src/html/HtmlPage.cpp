// Navigation decisions and script reports of the preview page.
#include "html/HtmlPage.h"

#include "html/HtmlView.h"
#include "html/PageScript.h"
#include "html/ViewUrls.h"
#include "platform/FileSystem.h"

namespace quobel {

HtmlPage::HtmlPage(QWebEngineProfile* profile, HtmlView& view)
    : QWebEnginePage(profile, &view), view_(view) {}

// Returning false cancels the navigation. Only link clicks are offered to the owner. Every other
// kind is allowed only for the view's scheme, about: and data: URLs.
bool HtmlPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (type == NavigationTypeFormSubmitted) return false;  // the page script reports forms
    if (type != NavigationTypeLinkClicked) {
        // The view's own loads, history, reloads, refresh directives and frames.
        return url.scheme() == kViewScheme || url.scheme() == "about" || url.scheme() == "data";
    }
    std::string target;
    // A subframe gets an empty "here", so the same-page fragment case below applies only to the
    // main frame.
    const QUrl here = isMainFrame ? this->url() : QUrl();
    // A click on the shown page's own URL plus fragment "top" is reported as just "#top". Query
    // and fragment stay percent-encoded so the owner sees them as written.
    if (url.hasFragment() && !here.isEmpty() &&
        url.adjusted(QUrl::RemoveFragment) == here.adjusted(QUrl::RemoveFragment)) {
        target = "#" + url.fragment(QUrl::FullyEncoded).toStdString();
    } else if (url.scheme() == kViewScheme) {
        target = PathOfUrl(url);
        if (url.hasQuery()) target += "?" + url.query(QUrl::FullyEncoded).toStdString();
        if (url.hasFragment()) target += "#" + url.fragment(QUrl::FullyEncoded).toStdString();
    } else if (url.isLocalFile()) {
        target = PathOfFileUrl(url);
        if (url.hasFragment()) target += "#" + url.fragment(QUrl::FullyEncoded).toStdString();
    } else {
        // Remote and other schemes go to the owner as the full encoded URL.
        target = url.toString(QUrl::FullyEncoded).toStdString();
    }
    bool handled = view_.onHotSpotClick ? view_.onHotSpotClick(target) : false;
    if (handled) return false;
    if (url.scheme() == kViewScheme) return true;
    if (url.isLocalFile()) {
        // Show the file through the view's own scheme, like any other local page.
        QUrl mapped = UrlOfPath(PathOfFileUrl(url));
        mapped.setFragment(url.fragment());
        // The load is queued so that it starts only after this request has been refused. The file
        // then reappears under the view's scheme and keeps its fragment.
        QMetaObject::invokeMethod(
            this, [this, mapped] { load(mapped); }, Qt::QueuedConnection);
        return false;
    }
    // Remaining schemes, such as http, load in the page itself.
    return true;
}

void HtmlPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                        const QString&) {
    view_.ScriptMessage(message);
}

}  // namespace quobel
