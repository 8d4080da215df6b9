// QMessageBox behind the messages service.
#include "app/QtMessages.h"

#include <QApplication>
#include <QMessageBox>

namespace quobel {

namespace {

// The window the box belongs to: the active one, unless that is disabled (the main window
// while a build runs), then the window that can still be worked with.
QWidget* BoxParent() {
    // The active window is used as long as it can take input.
    QWidget* active = QApplication::activeWindow();
    if (active && active->isEnabled()) return active;
    // Else the first visible, enabled top-level dialog in Qt's order; with several such dialogs
    // that order decides.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != active && w->isVisible() && w->isEnabled() && qobject_cast<QDialog*>(w)) return w;
    // With no such dialog the box keeps the active window, even a disabled one, or gets no parent
    // when there is none.
    return active;
}

}  // namespace

MessageAnswer QtMessages::Show(const std::string& caption, const std::string& text,
                               MessageIcon icon, MessageButtons buttons) {
    QMessageBox box(BoxParent());
    // Application-modal whatever the parent, so no other window takes input while the box is open.
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(QString::fromStdString(caption));
    // CRLF line ends become plain LF before the text is set.
    box.setText(QString::fromStdString(text).replace("\r\n", "\n"));
    switch (icon) {
        case MessageIcon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case MessageIcon::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case MessageIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case MessageIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
    }
    switch (buttons) {
        case MessageButtons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case MessageButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case MessageButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    // exec blocks until the box is closed and returns the standard button pressed.
    switch (box.exec()) {
        case QMessageBox::Yes:
            return MessageAnswer::Yes;
        case QMessageBox::No:
            return MessageAnswer::No;
        case QMessageBox::Cancel:
            return MessageAnswer::Cancel;
        // Any other result, such as closing the box without a button, maps to the most cautious
        // answer the button set offers: Cancel, then No, else Ok.
        default:
            return buttons == MessageButtons::YesNoCancel ? MessageAnswer::Cancel
                   : buttons == MessageButtons::YesNo     ? MessageAnswer::No
                                                          : MessageAnswer::Ok;
    }
}

}  // namespace quobel
