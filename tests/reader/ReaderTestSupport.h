// What the reader tests share: waiting for the engine, running a page's script, real keys
// and clicks on the page, answering modal dialogs as a person would, opening a book as the
// program does, and running the built programs.
#pragma once

#include <QApplication>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <functional>
#include <vector>

#include "reader/ReaderApp.h"

class QWidget;

namespace qbkview {
class ReaderWindow;
}

namespace qbkview::test {

bool WaitFor(const std::function<bool()>& done, int ms = 20000);
// Runs script in the page's main frame and waits for its value.
QVariant Js(ReaderWindow& w, const QString& script);
// The page with this title is shown and has finished loading.
bool WaitForTitle(ReaderWindow& w, const QString& title);
// A real click on the first link whose text is text (scrolled into view first).
bool ClickLink(ReaderWindow& w, const QString& text, const QString& frameExpr = "window");
// A real key on the page.
void Press(ReaderWindow& w, int key, Qt::KeyboardModifiers mods = {});

// Answers the next modal dialogs in turn, as a person would: each step gets the dialog.
class ModalAnswers : public QObject {
  public:
    explicit ModalAnswers(std::vector<std::function<void(QWidget*)>> steps)
        : steps_(std::move(steps)) {
        timer_.setInterval(50);
        connect(&timer_, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == last_ || next_ >= steps_.size()) return;
            last_ = modal;
            steps_[next_++](modal);
        });
        timer_.start();
    }
    size_t answered() const { return next_; }

  private:
    std::vector<std::function<void(QWidget*)>> steps_;
    size_t next_ = 0;
    QWidget* last_ = nullptr;
    QTimer timer_;
};

std::function<void(QWidget*)> TypeAndEnter(const QString& text);
std::function<void(QWidget*)> PressEnter();

// Opens a book as qbkview does with these arguments (quietly).
OpenResult Open(const QStringList& args);

struct Run {
    int code;
    QString out, err;
};
Run RunProgram(const QString& program, const QStringList& args);
void WriteFile(const QString& path, const QByteArray& data);

}  // namespace qbkview::test
