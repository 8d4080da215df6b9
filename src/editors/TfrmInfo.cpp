// The about box (see TfrmInfo.h).
#include "editors/TfrmInfo.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <QTabWidget>

#include "editors/FixedDialog.h"
#include "model/Texts.h"
#include "platform/Strings.h"

namespace quobel {

// kernelType names the kernel in lower case; any other non-empty name is returned unchanged, and
// an empty one gives "Unix".
std::string HostPlatformName() {
    const QString kernel = QSysInfo::kernelType();
    if (kernel == "linux") return "Linux";
    if (kernel == "darwin") return "macOS";
    if (kernel == "winnt") return "Windows";
    if (kernel == "freebsd") return "FreeBSD";
    if (kernel == "netbsd") return "NetBSD";
    if (kernel == "openbsd") return "OpenBSD";
    return kernel.isEmpty() ? std::string("Unix") : kernel.toStdString();
}

TfrmInfo::TfrmInfo(const Texts& texts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      texts_(texts) {
    setObjectName("frmInfo");
    KeepFromMinimising(this);
    setFixedSize(449, 352);
    pcInfo = new QTabWidget(this);
    pcInfo->setObjectName("pcInfo");
    pcInfo->setGeometry(8, 8, 433, 297);
    // The page is created without a parent, and addTab reparents it under the tab widget.
    tsInfo = new QWidget;
    tsInfo->setObjectName("tsInfo");
    pcInfo->addTab(tsInfo, QString());

    auto* picture = new QLabel(tsInfo);
    picture->setObjectName("imgLogo");
    picture->setPixmap(QPixmap(":/images/logo.gif"));
    picture->setGeometry(16, 16, 115, 116);
    lblBetriebssystem = new QLabel(tsInfo);
    lblBetriebssystem->setObjectName("lblBetriebssystem");
    lblBetriebssystem->setGeometry(148, 40, 265, 40);
    lblBetriebssystem->setWordWrap(true);
    // Plain text keeps the product line from being read as rich text.
    lblBetriebssystem->setTextFormat(Qt::PlainText);
    QFont bold = lblBetriebssystem->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    lblBetriebssystem->setFont(bold);

    sbOK = new QPushButton(this);
    sbOK->setObjectName("sbOK");
    sbOK->setGeometry(351, 317, 90, 25);
    // As the default button, OK is pressed by Enter.
    sbOK->setDefault(true);
    connect(sbOK, &QPushButton::clicked, this, [this] { sbOKClick(); });
    InitSprache();
    pcInfo->setCurrentIndex(0);
}

void TfrmInfo::InitSprache() {
    const Texts& t = texts_;
    setWindowTitle(QString::fromStdString(t.Text(TextId::Info)));
    pcInfo->setTabText(0, QString::fromStdString(t.Text(TextId::AboutTab)));
    lblBetriebssystem->setText(
        QString::fromStdString(FormatText(t.Text(TextId::ProductLine), {HostPlatformName()})));
    sbOK->setText(QString::fromStdString(t.Text(TextId::Ok)));
}

void TfrmInfo::sbOKClick() {
    accept();
}

void TfrmInfo::keyPressEvent(QKeyEvent* event) {
    // Escape goes through sbOKClick, so the dialog is accepted instead of being rejected as
    // QDialog would do.
    if (event->key() == Qt::Key_Escape) {
        sbOKClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace quobel
