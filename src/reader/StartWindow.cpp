// The window of the reader without a book.
#include "reader/StartWindow.h"

#include <QAction>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QTimer>

#include "reader/OpenCommands.h"
#include "reader/QtTranslations.h"
#include "reader/ReaderTexts.h"

namespace qbkview {

StartWindow::StartWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName("frmStart");
    // The window is deleted once closed, including when BookOpened closes it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("QbkView");
    const int language = LanguageOfLocale(QLocale::system());
    // This translation is applied once, so later dialogs follow the desktop's language as well.
    UseQtTranslations(language);  // the Open dialog in the desktop's language
    QMenu* file = menuBar()->addMenu(Text(language, T::File));
    file->setObjectName("menFile");
    auto* close = file->addAction(Text(language, T::Close));
    close->setObjectName("actClose");
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(close, &QAction::triggered, this, &QWidget::close);
    // OpenCommands puts its commands into the File menu and tells this window when a book has
    // opened.
    commands_ = new OpenCommands(this, file);
    commands_->SetLanguage(language);
    connect(commands_, &OpenCommands::BookOpened, this, &QWidget::close);
    auto* hint = new QLabel(Text(language, T::NoBook), this);
    hint->setObjectName("lblNoBook");
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    setCentralWidget(hint);
    resize(640, 420);
}

// The Open dialog is offered on the first show only. singleShot(0) posts it, so the window is
// shown before the modal dialog opens, rather than opening from inside showEvent.
void StartWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (offered_) return;
    offered_ = true;
    QTimer::singleShot(0, commands_, &OpenCommands::ShowOpenDialog);
}

}  // namespace qbkview
