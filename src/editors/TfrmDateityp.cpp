// The extension-entry dialog (see TfrmDateityp.h).
#include "editors/TfrmDateityp.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "editors/FileTypeList.h"
#include "editors/FixedDialog.h"
#include "model/Texts.h"

namespace quobel {

// Adds 150 pixels for the buttons and icon to the bold width of the title; for example, a title
// 200 pixels wide gives 350.
int TitleBarWidth(const QString& title) {
    // Window managers draw titles in a bold face of about the desktop's size, with their
    // buttons and the window's icon beside it (150 pixels are enough for the common ones).
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + 150;
}

TfrmDateityp::TfrmDateityp(const Texts& texts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), texts_(texts) {
    setObjectName("frmDateityp");
    KeepFromMinimising(this);
    setFixedSize(218, 114);
    QFont font("Arial");
    font.setPixelSize(11);
    setFont(font);
    lblDateiendung = new QLabel(this);
    lblDateiendung->setObjectName("lblDateiendung");
    lblDateiendung->setGeometry(16, 14, 186, 16);
    edDateityp = new QLineEdit(this);
    edDateityp->setObjectName("edDateityp");
    edDateityp->setGeometry(16, 34, 186, 22);
    edDateityp->setMaxLength(5);
    // The platform's order of OK and Cancel.
    bbButtons = new QDialogButtonBox(this);
    bbButtons->setObjectName("bbButtons");
    sbOK = bbButtons->addButton(QString(), QDialogButtonBox::AcceptRole);
    sbOK->setObjectName("sbOK");
    sbAbbruch = bbButtons->addButton(QString(), QDialogButtonBox::RejectRole);
    sbAbbruch->setObjectName("sbAbbruch");
    for (QPushButton* b : {sbAbbruch, sbOK}) b->setFixedSize(88, 24);
    sbOK->setEnabled(false);
    // Enter is handled by the event filter, so neither button should become the default by taking
    // focus.
    for (QPushButton* b : {sbAbbruch, sbOK}) b->setAutoDefault(false);
    connect(sbOK, &QPushButton::clicked, this, [this] { sbOKClick(); });
    connect(sbAbbruch, &QPushButton::clicked, this, [this] { sbAbbruchClick(); });
    connect(edDateityp, &QLineEdit::textChanged, this, [this] { edDateitypChange(); });
    edDateityp->installEventFilter(this);
    InitSprache();
    edDateityp->setFocus();
}

void TfrmDateityp::InitSprache() {
    const QString title = QString::fromStdString(texts_.Text(TextId::AddFileExtension));
    setWindowTitle(title);
    // The dialog is never narrower than 218 pixels; for a title whose width with margin is 300,
    // all the widgets widen to 300 - 32 = 268.
    const int width = std::max(218, TitleBarWidth(title));
    setFixedSize(width, 114);
    lblDateiendung->setGeometry(16, 14, width - 32, 16);
    edDateityp->setGeometry(16, 34, width - 32, 22);
    bbButtons->setGeometry(16, 76, width - 32, 24);
    lblDateiendung->setText(QString::fromStdString(texts_.Text(TextId::AddFileExtension) + ":"));
    sbAbbruch->setText(QString::fromStdString(texts_.Text(TextId::Cancel)));
    sbOK->setText(QString::fromStdString(texts_.Text(TextId::Ok)));
}

void TfrmDateityp::edDateitypChange() {
    // Pasted text passes the key filter; what it brings is cleaned here.
    const QString text = edDateityp->text();
    // The text is worked on as code points so that no character is split in half; only ASCII a-z
    // are turned into upper case.
    std::u32string kept = WithoutForbiddenChars(text.toStdU32String());
    for (char32_t& c : kept)
        if (c >= U'a' && c <= U'z') c = c - U'a' + U'A';
    const QString clean = QString::fromStdU32String(kept);
    if (clean != text) {
        // Upper-casing never changes the length, so only removed characters move the cursor: if
        // one of five pasted characters is dropped, a cursor at 5 moves to 4.
        const int cursor = edDateityp->cursorPosition() - int(text.size() - clean.size());
        edDateityp->setText(clean);  // runs this handler once more, with nothing to change
        edDateityp->setCursorPosition(std::max(0, cursor));
    }
    sbOK->setEnabled(!clean.isEmpty());
}

void TfrmDateityp::sbOKClick() {
    // This check is needed because the Enter key reaches here through the filter even while the OK
    // button is disabled.
    if (sbOK->isEnabled()) accept();
}

void TfrmDateityp::sbAbbruchClick() {
    reject();
}

bool TfrmDateityp::eventFilter(QObject* watched, QEvent* event) {
    // Enter and forbidden characters are swallowed before the edit sees them, and all other keys
    // (arrows, Backspace) go on as usual.
    if (watched == edDateityp && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            sbOKClick();
            return true;
        }
        const std::u32string typed = key->text().toStdU32String();
        if (typed.size() == 1 && IsForbiddenExtensionChar(typed[0])) return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace quobel
