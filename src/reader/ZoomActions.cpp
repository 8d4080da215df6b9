// The zoom commands: the next step up or down from the factor shown, whatever set it (the
// commands, Ctrl+wheel in the engine, a remembered factor).
#include "reader/ZoomActions.h"

#include <QAction>
#include <QWebEngineView>
#include <algorithm>
#include <cmath>

#include "reader/ReaderTexts.h"

namespace qbkview {

namespace {

constexpr double kSteps[] = {0.25, 0.33, 0.5,  0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                             1.25, 1.5,  1.75, 2.0,  2.5,  3.0, 4.0, 5.0};

}  // namespace

ZoomActions::ZoomActions(QWebEngineView* view, QWidget* window) : QObject(window), view_(view) {
    // Each action is added to the window itself, so its shortcut works even without a visible
    // menu.
    auto make = [&](const char* name, QList<QKeySequence> keys) {
        auto* a = new QAction(window);
        a->setObjectName(name);
        a->setShortcuts(keys);
        window->addAction(a);
        return a;
    };
    // Ctrl+= as well: "+" needs Shift on many keyboards.
    zoomIn_ = make("actZoomIn", {QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    zoomOut_ = make("actZoomOut", {QKeySequence::ZoomOut});
    zoomReset_ = make("actZoomReset", {QKeySequence(Qt::CTRL | Qt::Key_0)});
    connect(zoomIn_, &QAction::triggered, this, [this] { Step(1); });
    connect(zoomOut_, &QAction::triggered, this, [this] { Step(-1); });
    connect(zoomReset_, &QAction::triggered, this, [this] { SetFactor(1.0); });
}

double ZoomActions::Factor() const {
    return view_->zoomFactor();
}

void ZoomActions::SetFactor(double factor) {
    // NaN and infinity become 1.0, then the factor is clamped to 0.25–5.0. FactorChanged is
    // emitted even when the factor did not change.
    if (!std::isfinite(factor)) factor = 1.0;
    factor = std::clamp(factor, kMinimum, kMaximum);
    view_->setZoomFactor(factor);
    Q_EMIT FactorChanged(factor);
}

// The 0.001 tolerance makes a factor close to a step count as that step: from 1.0999, zooming in
// goes to 1.25, not 1.1. Between steps, for example at 1.2 set by Ctrl+wheel, zooming in goes to
// 1.25 and zooming out to 1.1.
void ZoomActions::Step(int direction) {
    const double now = Factor();
    double next = now;
    if (direction > 0) {
        const auto* it = std::find_if(std::begin(kSteps), std::end(kSteps),
                                      [&](double s) { return s > now + 0.001; });
        // Beyond the last step, the factor goes to kMaximum.
        next = it == std::end(kSteps) ? kMaximum : *it;
    } else {
        for (double s : kSteps)
            if (s < now - 0.001) next = s;
        // At or below the lowest step there is nothing lower, so the factor stays as it is.
        next = std::min(next, now);
    }
    SetFactor(next);
}

void ZoomActions::SetLanguage(int language) {
    zoomIn_->setText(Text(language, T::ZoomIn));
    zoomOut_->setText(Text(language, T::ZoomOut));
    zoomReset_->setText(Text(language, T::ZoomReset));
}

}  // namespace qbkview
