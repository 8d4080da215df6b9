// The injected page script (see PageScript.h).
#include "html/PageScript.h"

namespace quobel {

// The returned source is injected by HtmlView into every page and frame.
QString PageScriptSource() {
    // Listeners use the capture phase, so page handlers that stop propagation cannot hide events.
    // Titles are logged only on change. Submit cancels the real submission and appends the pressed
    // button's name and value. A file field reports its file name. Spaces become "+", so field "a
    // b" with value "x y" gives "a+b=x+y".
    return QStringLiteral(R"JS(
(function () {
  if (window.__quobel) return;
  window.__quobel = true;
  var lastTitle = null;
  function titleAt(node) {
    for (var n = node; n && n.nodeType === 1; n = n.parentNode)
      if (n.hasAttribute('title')) return n.getAttribute('title');
    return '';
  }
  document.addEventListener('mousemove', function (e) {
    var t = titleAt(e.target);
    if (t !== lastTitle) { lastTitle = t; console.log('\u0001quobel-title ' + t); }
  }, true);
  document.addEventListener('mouseleave', function () {
    if (lastTitle !== '') { lastTitle = ''; console.log('\u0001quobel-title '); }
  }, true);
  document.addEventListener('submit', function (e) {
    var f = e.target, results = [];
    var data = new FormData(f);
    if (e.submitter && e.submitter.name) data.append(e.submitter.name, e.submitter.value);
    data.forEach(function (value, name) {
      if (typeof value !== 'string') value = value.name;
      results.push(encodeURIComponent(name).replace(/%20/g, '+') + '=' +
                   encodeURIComponent(value).replace(/%20/g, '+'));
    });
    e.preventDefault();
    console.log('\u0001quobel-form ' + JSON.stringify({
      action: f.getAttribute('action') || '', target: f.getAttribute('target') || '',
      enctype: f.getAttribute('enctype') || '', method: f.getAttribute('method') || '',
      results: results }));
  }, true);
})();
)JS");
}

}  // namespace quobel
