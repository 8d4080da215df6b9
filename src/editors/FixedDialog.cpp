// The fixed-size dialogs' guard (see FixedDialog.h).
#include "editors/FixedDialog.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace quobel {

namespace {

class MinimiseGuard : public QObject {
  public:
    explicit MinimiseGuard(QWidget* dialog) : QObject(dialog), dialog_(dialog) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == dialog_ && event->type() == QEvent::WindowStateChange &&
            dialog_->isMinimized()) {
            // After the window manager has finished: restoring inside its change is undone.
            QTimer::singleShot(0, this, [this] { Restore(); });
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    void Restore() {
        if (!dialog_ || !dialog_->isVisible()) return;
        // The manager minimises a dialog together with the window it belongs to.
        if (QWidget* owner = dialog_->parentWidget() ? dialog_->parentWidget()->window() : nullptr)
            if (owner->isMinimized())
                owner->setWindowState(owner->windowState() & ~Qt::WindowMinimized);
        dialog_->setWindowState(dialog_->windowState() & ~Qt::WindowMinimized);
        dialog_->raise();
        dialog_->activateWindow();
    }

    QPointer<QWidget> dialog_;
};

}  // namespace

void KeepFromMinimising(QWidget* dialog) {
    dialog->installEventFilter(new MinimiseGuard(dialog));
}

}  // namespace quobel
