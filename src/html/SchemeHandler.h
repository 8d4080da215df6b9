// Serves the preview's "quobel:" URLs: pages loaded from memory under their reported names,
// files read through the path layer (so names match without regard to case and drives map
// as in a build), include directives expanded in pages, and images asked of the owner first.
#pragma once
#include <QWebEngineUrlSchemeHandler>

namespace quobel {

class HtmlView;

class SchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
  public:
    explicit SchemeHandler(HtmlView& view, QObject* parent = nullptr);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

  private:
    HtmlView& view_;
};

// The content type a file is served with, from its extension.
QByteArray ContentTypeOf(const std::string& windowsPath);

}  // namespace quobel
