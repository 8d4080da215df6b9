// File > Open and File > Open Recent of the reader: the Open dialog for books (.qbk, stand-alone
// .exe and web books .html) and the books opened last. A chosen book opens in a window of its
// own; one that cannot be opened is named in a message (and leaves the recent list when it is
// gone).
#pragma once

#include <QObject>
#include <memory>

class QAction;
class QMainWindow;
class QMenu;

namespace quobel {
class SettingsStore;
}

namespace qbkview {

class OpenCommands : public QObject {
    Q_OBJECT
  public:
    // Puts Open and Open Recent at the top of file; Ctrl+O works without the menu bar too.
    OpenCommands(QMainWindow* window, QMenu* file);

    void SetLanguage(int language);
    // The Open dialog, not blocking: the book opens when the person chooses one.
    void ShowOpenDialog();
    // Opens the book at path in a new window that goes when it is closed; false (after a
    // message) when it cannot be opened.
    bool OpenPath(const QString& path);

  Q_SIGNALS:
    void BookOpened();

  private:
    void FillRecent();

    QMainWindow* window_;
    int language_ = 0;
    QAction* actOpen_;
    QMenu* menRecent_;
    std::shared_ptr<quobel::SettingsStore> store_;
};

}  // namespace qbkview
