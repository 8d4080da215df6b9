// The main window's toolbar buttons: an icon above a label, at least 67 pixels wide and as
// large as the label needs, with a grey disabled icon on every icon theme.
#pragma once

#include <QList>
#include <QStyle>
#include <functional>

class QAction;
class QToolBar;
class QToolButton;

namespace quobel {

// Adds a button named name to bar; onClick runs when it is clicked.
QToolButton* AddToolButton(QToolBar* bar, const char* name, QStyle::StandardPixmap icon,
                           std::function<void()> onClick);
// Fits the named buttons to their labels (which differ between the languages) and makes
// each label its tooltip; after the labels change.
void FitToolButtons(QToolBar* bar);
// Gives each entry the first of its letters that no earlier entry of the list uses as its
// key (an "&" before it); entries that have one keep it.
void AddMnemonics(const QList<QAction*>& entries);

}  // namespace quobel
