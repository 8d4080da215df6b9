// The preview's title hint (see PreviewHint.h).
#include "app/PreviewHint.h"

#include <QCursor>
#include <QLabel>

#include "html/HtmlView.h"

namespace quobel {

// The hint is a parentless tool-tip label owned by window_. At 200 ms per tick, showing after 2
// ticks gives about 0.4 s, and closing after more than 20 gives about 4 s.
PreviewHint::PreviewHint(HtmlView& view, QObject* parent)
    : QObject(parent), view_(view), window_(std::make_unique<QLabel>(nullptr, Qt::ToolTip)) {
    window_->setObjectName("HintWindow");
    window_->setStyleSheet(
        "QLabel { background-color: rgb(255, 255, 223); color: black;"
        " border: 1px solid black; padding: 2px; }");
    window_->setWordWrap(true);
    timer_.setInterval(200);
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
}

PreviewHint::~PreviewHint() = default;

void PreviewHint::MouseMoved() {
    // While the timer runs, Tick follows the title itself, so further moves are ignored.
    if (timer_.isActive()) return;
    viewer_ = &view_;
    const std::string& title = view_.TitleUnderMouse();
    // Clearing text_ on an empty title is what lets the same title show again; an unchanged title
    // does not restart the timer.
    if (title.empty()) {
        text_.clear();
    } else if (title != text_) {
        ticks_ = 0;
        text_ = title;
        timer_.start();
    }
}

void PreviewHint::Tick() {
    if (!viewer_) return Close();
    ++ticks_;
    const std::string& title = viewer_->TitleUnderMouse();
    const QPoint mouse = QCursor::pos();
    const bool inside = viewer_->rect().contains(viewer_->mapFromGlobal(mouse));
    if (title.empty() || !inside) {
        text_.clear();
        return Close();
    }
    // A new title restarts the count and hides the old hint until two more ticks pass.
    if (title != text_) {
        ticks_ = 0;
        text_ = title;
        window_->hide();
        shown_ = false;
        return;
    }
    // text_ is kept here, so the same title stays hidden until the mouse leaves it.
    if (ticks_ > 20) return Close();
    if (ticks_ >= 2 && !shown_) {
        window_->setText(QString::fromStdString(text_));
        window_->setMaximumWidth(300);
        window_->adjustSize();
        window_->move(mouse + QPoint(0, 18));
        window_->show();
        shown_ = true;
    }
}

void PreviewHint::Close() {
    timer_.stop();
    window_->hide();
    shown_ = false;
    viewer_ = nullptr;
}

}  // namespace quobel
