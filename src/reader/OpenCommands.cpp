// The Open dialog, the recent-books menu and opening a chosen book.
#include "reader/OpenCommands.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>

#include "platform/SettingsStore.h"
#include "reader/ReaderApp.h"
#include "reader/ReaderTexts.h"
#include "reader/ReaderWindow.h"
#include "reader/RecentBooks.h"

namespace qbkview {

// The store is the default settings folder, the same one OpenBook adds books to. As a child of the
// window, this object goes away with it.
OpenCommands::OpenCommands(QMainWindow* window, QMenu* file)
    : QObject(window),
      window_(window),
      store_(
          std::make_shared<quobel::FileSettingsStore>(quobel::FileSettingsStore::DefaultFolder())) {
    actOpen_ = new QAction(window);
    actOpen_->setObjectName("actOpen");
    actOpen_->setShortcut(QKeySequence::Open);
    window->addAction(actOpen_);
    connect(actOpen_, &QAction::triggered, this, &OpenCommands::ShowOpenDialog);
    menRecent_ = new QMenu(window);
    menRecent_->setObjectName("menRecent");
    // The list is read again each time the menu opens, so books recorded by other windows since
    // then appear.
    connect(menRecent_, &QMenu::aboutToShow, this, &OpenCommands::FillRecent);
    // value(0) is null for an empty menu, and inserting before null appends. The separator is
    // added only when existing entries follow it.
    QAction* first = file->actions().value(0);
    file->insertAction(first, actOpen_);
    file->insertMenu(first, menRecent_);
    if (first) file->insertSeparator(first);
    FillRecent();
}

void OpenCommands::SetLanguage(int language) {
    language_ = language;
    actOpen_->setText(Text(language, T::Open));
    menRecent_->setTitle(Text(language, T::OpenRecent));
    // Rebuilt because the Clear entry takes its text only while the menu is filled.
    FillRecent();
}

void OpenCommands::FillRecent() {
    menRecent_->clear();
    const QStringList books = LoadRecentBooks(*store_);
    for (int i = 0; i < books.size(); ++i) {
        // The menu shows native separators, but the action opens the stored path unchanged.
        QString shown = QDir::toNativeSeparators(books[i]);
        QAction* a =
            menRecent_->addAction(QString("&%1 %2").arg(i + 1).arg(shown.replace('&', "&&")));
        a->setObjectName(QString("actRecent%1").arg(i + 1));
        const QString path = books[i];
        connect(a, &QAction::triggered, this, [this, path] { OpenPath(path); });
    }
    if (!books.isEmpty()) {
        menRecent_->addSeparator();
        QAction* clear = menRecent_->addAction(Text(language_, T::ClearRecent));
        clear->setObjectName("actClearRecent");
        connect(clear, &QAction::triggered, this, [this] {
            ClearRecentBooks(*store_);
            FillRecent();
        });
    }
    // With no recent books the submenu stays in the menu but is disabled.
    menRecent_->menuAction()->setEnabled(!books.isEmpty());
}

void OpenCommands::ShowOpenDialog() {
    auto* dialog = new QFileDialog(window_, Text(language_, T::OpenBook));
    dialog->setObjectName("dlgOpenBook");
    // open() rather than exec(): the call returns at once, and the dialog deletes itself when it
    // closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    // Names from Windows are often upper case (HELP.QBK).
    dialog->setNameFilters(
        {Text(language_, T::Books) + " (*.qbk *.QBK *.exe *.EXE *.html *.HTML *.htm *.HTM)",
         Text(language_, T::AllFiles) + " (*)"});
    const QStringList recent = LoadRecentBooks(*store_);
    // The dialog starts in the folder of the most recent book, or in the home folder when there is
    // none.
    dialog->setDirectory(recent.isEmpty() ? QDir::homePath()
                                          : QFileInfo(recent.first()).absolutePath());
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
        if (!path.isEmpty()) OpenPath(path);
    });
    dialog->open();
}

bool OpenCommands::OpenPath(const QString& path) {
    ReaderArguments args;
    // encodeName turns the name into the file system's bytes, which OpenBook takes as the
    // container path.
    args.container = QFile::encodeName(path).toStdString();
    // quiet is true: OpenBook only writes to stderr, and the message box below shows the error.
    OpenResult opened = OpenBook(args, true);
    if (!opened.window) {
        // Only a book that no longer exists leaves the list; an existing one that fails to open
        // stays in it.
        if (!QFileInfo::exists(path)) RemoveRecentBook(*store_, path);
        FillRecent();
        auto* box = new QMessageBox(QMessageBox::Warning, window_->windowTitle(), opened.error,
                                    QMessageBox::Ok, window_);
        box->setObjectName("dlgCannotOpenBook");
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return false;
    }
    // Ownership leaves the unique_ptr here. WA_DeleteOnClose makes closing the window delete it.
    ReaderWindow* window = opened.window.release();
    window->setAttribute(Qt::WA_DeleteOnClose);
    Q_EMIT BookOpened();
    return true;
}

}  // namespace qbkview
