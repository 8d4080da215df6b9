// Title attributes in the preview shown as a pale-yellow hint: about 0.4 s after the mouse
// comes to rest on an element with a title, for about 4 s, and not again for the same title
// until the mouse has been somewhere else.
#pragma once
#include <QObject>
#include <QTimer>
#include <memory>
#include <string>

class QLabel;

namespace quobel {

class HtmlView;

class PreviewHint : public QObject {
    Q_OBJECT
  public:
    explicit PreviewHint(HtmlView& view, QObject* parent = nullptr);
    ~PreviewHint() override;

    void MouseMoved();
    void Tick();
    void Close();

    bool Shown() const { return shown_; }
    const std::string& Text() const { return text_; }
    QLabel* Window() const { return window_.get(); }
    QTimer& Timer() { return timer_; }

  private:
    HtmlView& view_;
    std::unique_ptr<QLabel> window_;
    QTimer timer_;
    HtmlView* viewer_ = nullptr;  // the view the mouse is over, or none
    std::string text_;
    int ticks_ = 0;
    bool shown_ = false;
};

}  // namespace quobel
