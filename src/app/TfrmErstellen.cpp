// The build window (see TfrmErstellen.h).
#include "app/TfrmErstellen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

#include "app/PathShortening.h"
#include "app/TfrmDateiListe.h"
#include "model/Texts.h"
#include "platform/FileSystem.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Shell.h"
#include "platform/Strings.h"

namespace quobel {

namespace {

// Bold labels are captions; the others are sunken panels that show values.
QLabel* Label(QWidget* parent, const char* name, QRect at, bool bold) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(at);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    } else {
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    }
    return label;
}

// A flat tool button with a style icon and its text beside it; the text comes from InitSprache.
QToolButton* Button(QWidget* parent, const char* name, QRect at, QStyle::StandardPixmap glyph) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setGeometry(at);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIcon(parent->style()->standardIcon(glyph));
    return button;
}

}  // namespace

TfrmErstellen::TfrmErstellen(ProjectSettings& settings, BuildContext& context, Shell& shell,
                             std::function<bool()> terminating, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      settings_(settings),
      context_(context),
      frontMessages_(context.messages, [this] { BringToFront(); }),
      buildContext_{context.fs,     frontMessages_,   context.texts,
                    context.random, context.reporter, context.programFolder},
      shell_(shell),
      terminating_(std::move(terminating)) {
    setObjectName("frmErstellen");
    setFont(QFont("Arial", 8));
    // Fixed size; ShowOutsideFiles grows it by 130 pixels when it has something to list.
    setFixedSize(376, 202);
    gbErstellen = new QGroupBox(this);
    gbErstellen->setObjectName("gbErstellen");
    gbErstellen->setGeometry(8, 8, 361, 161);
    lblAusgabedatei = Label(gbErstellen, "lblAusgabedatei", {16, 16, 281, 17}, true);
    pnlAusgabedatei = Label(gbErstellen, "pnlAusgabedatei", {16, 32, 329, 17}, false);
    lblAktuelleDatei = Label(gbErstellen, "lblAktuelleDatei", {16, 64, 281, 17}, true);
    pnlAktuelleDatei = Label(gbErstellen, "pnlAktuelleDatei", {16, 80, 329, 17}, false);
    lblGroesse = Label(gbErstellen, "lblGroesse", {16, 112, 281, 17}, true);
    pnlGroesse = Label(gbErstellen, "pnlGroesse", {16, 128, 145, 17}, false);
    sbFertig = Button(this, "sbFertig", {15, 176, 113, 22}, QStyle::SP_DialogApplyButton);
    sbAusfuehren = Button(this, "sbAusfuehren", {135, 176, 113, 22}, QStyle::SP_MediaPlay);
    sbAbbruch = Button(this, "sbAbbruch", {256, 176, 113, 22}, QStyle::SP_DialogCancelButton);
    // Finished and Execute stay hidden until ShowFinished; Cancel alone shows during the build.
    sbFertig->hide();
    sbAusfuehren->hide();
    lblAussen = new QLabel(this);
    lblAussen->setObjectName("lblAussen");
    // Label and list lie below the 202-pixel window (y 176 and 208) and are hidden;
    // ShowOutsideFiles reveals them when it makes the window taller.
    lblAussen->setGeometry(16, 176, 345, 30);
    lblAussen->setWordWrap(true);
    lstAussen = new QListWidget(this);
    lstAussen->setObjectName("lstAussen");
    lstAussen->setGeometry(16, 208, 345, 96);
    lblAussen->hide();
    lstAussen->hide();
    connect(sbAbbruch, &QToolButton::clicked, this, [this] { sbAbbruchClick(); });
    connect(sbAusfuehren, &QToolButton::clicked, this, [this] { sbAusfuehrenClick(); });
    connect(sbFertig, &QToolButton::clicked, this, [this] { sbFertigClick(); });
    InitSprache();
    if (QScreen* screen = this->screen()) move(screen->geometry().center() - rect().center());
    // The build is created last, with this window as its host, once every widget a host call
    // touches exists.
    build_ = std::make_unique<Build>(settings_, buildContext_, *this);
}

TfrmErstellen::~TfrmErstellen() = default;

MessageAnswer FrontMessages::Show(const std::string& caption, const std::string& text,
                                  MessageIcon icon, MessageButtons buttons) {
    // The callback runs after every box, whatever the answer.
    const MessageAnswer answer = inner_.Show(caption, text, icon, buttons);
    if (after_) after_();
    return answer;
}

void TfrmErstellen::ShowAbove(QWidget* owner) {
    // Not a child of owner (disabling owner must not disable this window), but transient
    // for it: a window manager then keeps it above owner instead of behind it.
    if (owner && owner->isVisible()) {
        // winId() creates the native window, so that windowHandle() is no longer null and the
        // transient parent can be set.
        winId();
        if (QWindow* mine = windowHandle(); mine && owner->windowHandle())
            mine->setTransientParent(owner->windowHandle());
    }
    show();
    BringToFront();
}

void TfrmErstellen::BringToFront() {
    // A hidden window, as after CloseWindow, is not raised.
    if (!isVisible()) return;
    raise();
    activateWindow();
}

void TfrmErstellen::InitSprache() {
    const Texts& t = context_.texts;
    setWindowTitle(QString::fromStdString(t.Text(TextId::CreateOutputFile) + "..."));
    lblAusgabedatei->setText(QString::fromStdString(t.Text(TextId::OutputFile) + ":"));
    lblAktuelleDatei->setText(QString::fromStdString(t.Text(TextId::CurrentFile)));
    lblGroesse->setText(QString::fromStdString(t.Text(TextId::OutputSize)));
    sbFertig->setText(QString::fromStdString(t.Text(TextId::Finished)));
    sbAusfuehren->setText(QString::fromStdString(t.Text(TextId::Execute)));
    sbAbbruch->setText(QString::fromStdString(t.Text(TextId::Cancel)));
}

BuildResult TfrmErstellen::BuildOutput() {
    // running_ is true only while the build runs; closeEvent here and the main window's close and
    // end handlers read it.
    running_ = true;
    const BuildResult result = build_->BuildOutput();
    // The busy cursor is taken back whatever the build left set.
    SetBusy(false);
    running_ = false;
    // Only a finished build lists the files from outside.
    if (result == BuildResult::Finished) ShowOutsideFiles();
    return result;
}

void TfrmErstellen::ShowOutsideFiles() {
    const std::vector<std::string> lines = build_->OutsideFileLines();
    if (lines.empty()) return;
    lblAussen->setText(QString::fromStdString(context_.texts.Text(TextId::PackedFromOutside)));
    lstAussen->clear();
    for (const std::string& line : lines) lstAussen->addItem(QString::fromStdString(line));
    // Example: the window goes from 202 to 332 pixels high and the buttons from y 176 to 306,
    // below the list at 208 to 304.
    const int grow = 130;
    for (QWidget* button : {static_cast<QWidget*>(sbFertig), static_cast<QWidget*>(sbAusfuehren),
                            static_cast<QWidget*>(sbAbbruch)})
        button->move(button->x(), button->y() + grow);
    setFixedSize(width(), height() + grow);
    lblAussen->show();
    lstAussen->show();
}

void TfrmErstellen::SetBusy(bool busy) {
    // setOverrideCursor stacks, so the guard keeps set and restore paired: two busy calls in a row
    // would otherwise need two restores.
    if (busy == busy_) return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TfrmErstellen::Pump() {
    const auto now = std::chrono::steady_clock::now();
    // Calls within 15 ms of the last pump return at once, so frequent calls cost little.
    if (now - lastPump_ < std::chrono::milliseconds(15)) return;
    // Events are handled for at most 10 ms per pump.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The time is taken after processing, so the next pump waits 15 ms from the end of this one.
    lastPump_ = std::chrono::steady_clock::now();
}

void TfrmErstellen::ShowOutputFile(const std::string& path) {
    pnlAusgabedatei->setText(QString::fromStdString(path));
}

void TfrmErstellen::ShowCurrentFile(const std::string& path) {
    const QFontMetrics metrics(pnlAktuelleDatei->font());
    // The width is measured in pixels with the panel's font; 4 pixels are left for the sunken
    // frame.
    const std::string text = ShortenPathToWidth(
        path, pnlAktuelleDatei->width() - 4,
        [&](const std::string& s) { return metrics.horizontalAdvance(QString::fromStdString(s)); });
    pnlAktuelleDatei->setText(QString::fromStdString(text));
    // Painted at the next pump, at most 15 ms later: visible while the work goes on, without
    // a synchronous paint for every file (which cost a fifth of the build's time).
    pnlAktuelleDatei->update();
}

void TfrmErstellen::ShowOutputSize(const std::string& text) {
    pnlGroesse->setText(QString::fromStdString(text));
    pnlGroesse->update();
}

void TfrmErstellen::ShowFinished(const std::string& text) {
    pnlAktuelleDatei->setText(QString::fromStdString(text));
    // A batch build keeps the build-time buttons: no Execute or Finished is offered.
    if (settings_.BatchBuild) return;
    sbAusfuehren->show();
    // Finished takes Cancel's place at the right.
    sbFertig->move(sbAbbruch->pos());
    sbAbbruch->setEnabled(false);
    // The flat buttons are transparent; the disabled Cancel must not show through Finished.
    sbAbbruch->hide();
    sbFertig->show();
}

void TfrmErstellen::CloseWindow() {
    // The window is only hidden; closed tells the main window the build window is gone.
    hide();
    Q_EMIT closed();
}

void TfrmErstellen::sbAbbruchClick() {
    build_->RequestCancel();
    // Events run at once so the cancel request and the repaint take effect without waiting for the
    // next pump.
    QCoreApplication::processEvents();
}

void TfrmErstellen::sbFertigClick() {
    // Goes through closeEvent, which lets the window close once the build has ended.
    close();
}

void TfrmErstellen::sbAusfuehrenClick() {
    const Texts& t = context_.texts;
    // The extension is compared trimmed and uppercased, so ".Html" counts as a web book.
    const std::string output = Trim(settings_.OutputFile);
    const std::string ext = UpperAscii(Trim(ExtractFileExt(output)));
    if (ext == ".HTML" || ext == ".HTM") {
        // A web book needs no reader: the desktop's browser opens it.
        if (!context_.fs.FileExists(output)) {
            context_.messages.Show(t.Text(TextId::FileNotFound), t.Text(TextId::OutputNotFound),
                                   MessageIcon::Error, MessageButtons::Ok);
        } else if (!shell_.OpenDocument(output)) {
            context_.messages.Show(
                "Quobel",
                FormatText(t.Text(TextId::CannotOpenLink), {context_.fs.DisplayPath(output)}),
                MessageIcon::Warning, MessageButtons::Ok);
        }
        return;
    }
    // A container, or a stand-alone output (a Windows program, or one for Linux): the reader
    // of this machine opens it.
    const std::string reader = context_.programFolder + kLinuxReaderProgram;
    if (!context_.fs.FileExists(reader)) {
        ReportReaderMissing(context_.messages, t, TextId::NeededForQbkFiles, kLinuxReaderProgram);
    } else if (!context_.fs.FileExists(output)) {
        context_.messages.Show(t.Text(TextId::FileNotFound), t.Text(TextId::OutputNotFound),
                               MessageIcon::Error, MessageButtons::Ok);
    } else {
        // The output path is quoted so that a path with spaces reaches the reader as one argument.
        shell_.StartProgram(reader, "\"" + output + "\"");
    }
}

void TfrmErstellen::ShowFileList() {
    // Modal and on the stack; the lines are fetched again each time the list opens.
    TfrmDateiListe list(context_.texts, build_->FileListLines(), this);
    list.exec();
}

void TfrmErstellen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Esc cancels while Cancel is enabled, closes once Finished shows, and is swallowed
        // otherwise.
        if (sbAbbruch->isEnabled())
            sbAbbruchClick();
        else if (sbFertig->isVisible())
            sbFertigClick();
        return;
    }
    // Ctrl+L opens the file list only after a finished interactive build, when Finished is
    // visible.
    if (event->key() == Qt::Key_L && (event->modifiers() & Qt::ControlModifier) &&
        sbFertig->isVisible()) {
        ShowFileList();
        return;
    }
    // Other keys get the dialog's usual handling.
    QDialog::keyPressEvent(event);
}

void TfrmErstellen::reject() {
    // Esc is handled above; a close request from elsewhere goes through closeEvent.
    close();
}

void TfrmErstellen::closeEvent(QCloseEvent* event) {
    // While the build runs the window stays and the close acts as Cancel.
    if (running_ && !build_->BuildAborted() && !sbAusfuehren->isVisible()) {
        event->ignore();
        sbAbbruchClick();
        return;
    }
    event->accept();
    // closed is emitted only for an accepted close, never for one turned into Cancel.
    Q_EMIT closed();
}

}  // namespace quobel
