// A guard for the editors' modal dialogs: window managers offer minimise for a dialog
// whatever its hints say, and openbox then hides the whole application with it, leaving
// nothing on the screen to take the modal dialog's answer.
#pragma once

class QWidget;

namespace quobel {

// Whenever dialog is minimised, it is shown again at once, with the window it belongs to.
void KeepFromMinimising(QWidget* dialog);

}  // namespace quobel
