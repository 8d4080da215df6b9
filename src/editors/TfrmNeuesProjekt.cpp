// The new-project dialog (see TfrmNeuesProjekt.h).
#include "editors/TfrmNeuesProjekt.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "editors/FixedDialog.h"
#include "model/Texts.h"

namespace quobel {

// The wizard option starts out selected, so pressing OK or Enter without touching the radio
// buttons starts the wizard. Every caption is left empty here and filled in by InitSprache, called
// near the end of the constructor.
TfrmNeuesProjekt::TfrmNeuesProjekt(const Texts& texts, NewProjectActions actions, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      texts_(texts),
      actions_(std::move(actions)) {
    setObjectName("frmNeuesProjekt");
    KeepFromMinimising(this);
    setFixedSize(298, 161);
    gbNeuesProjekt = new QGroupBox(this);
    gbNeuesProjekt->setObjectName("gbNeuesProjekt");
    gbNeuesProjekt->setGeometry(8, 8, 282, 113);
    lblNeuesProjekt = new QLabel(gbNeuesProjekt);
    lblNeuesProjekt->setObjectName("lblNeuesProjekt");
    lblNeuesProjekt->setGeometry(16, 24, 250, 17);
    rbNeuesProjektWizard = new QRadioButton(gbNeuesProjekt);
    rbNeuesProjektWizard->setObjectName("rbNeuesProjektWizard");
    rbNeuesProjektWizard->setGeometry(32, 50, 234, 20);
    rbNeuesProjektWizard->setChecked(true);
    rbNeuesProjektLeereVorlage = new QRadioButton(gbNeuesProjekt);
    rbNeuesProjektLeereVorlage->setObjectName("rbNeuesProjektLeereVorlage");
    rbNeuesProjektLeereVorlage->setGeometry(32, 76, 234, 20);
    // The platform's order of OK and Cancel.
    auto* buttons = new QDialogButtonBox(this);
    buttons->setObjectName("bbButtons");
    buttons->setGeometry(8, 129, 282, 25);
    sbOK = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    sbOK->setObjectName("sbOK");
    sbAbbruch = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    sbAbbruch->setObjectName("sbAbbruch");
    for (QPushButton* b : {sbOK, sbAbbruch}) b->setFixedSize(90, 25);
    // Enter and Escape are this dialog's own keys (below), not the default-button machinery.
    sbOK->setAutoDefault(false);
    sbAbbruch->setAutoDefault(false);
    connect(sbOK, &QPushButton::clicked, this, [this] { sbOKClick(); });
    connect(sbAbbruch, &QPushButton::clicked, this, [this] { sbAbbruchClick(); });
    InitSprache();
    // Focus starts on the preselected choice, so the arrow keys can switch between the two choices
    // at once.
    rbNeuesProjektWizard->setFocus();
}

// Every visible caption comes from Texts. Calling this again relabels the dialog in place. The
// window title is the New text followed by an ellipsis.
void TfrmNeuesProjekt::InitSprache() {
    const Texts& t = texts_;
    setWindowTitle(QString::fromStdString(t.Text(TextId::New) + "..."));
    gbNeuesProjekt->setTitle(QString::fromStdString(t.Text(TextId::Project) + ":"));
    lblNeuesProjekt->setText(QString::fromStdString(t.Text(TextId::NewProject)));
    rbNeuesProjektWizard->setText(QString::fromStdString(t.Text(TextId::WithWizard)));
    rbNeuesProjektLeereVorlage->setText(QString::fromStdString(t.Text(TextId::AsBlankTemplate)));
    sbAbbruch->setText(QString::fromStdString(t.Text(TextId::Cancel)));
    sbOK->setText(QString::fromStdString(t.Text(TextId::Ok)));
}

// The two branches run in opposite orders. The wizard action runs while this dialog is only
// hidden, and the dialog is accepted after that action returns. A blank template is started only
// after accept() has closed the dialog.
void TfrmNeuesProjekt::sbOKClick() {
    if (rbNeuesProjektWizard->isChecked()) {
        // The wizard takes this dialog's place on the screen while it runs.
        hide();
        if (actions_.withWizard) actions_.withWizard();
        accept();
        return;
    }
    accept();
    if (actions_.blankTemplate) actions_.blankTemplate();
}

void TfrmNeuesProjekt::sbAbbruchClick() {
    reject();
}

// Enter, Escape and F1 are handled here whichever child has the focus. F1 does nothing when no
// help action was handed in. Every other key goes to QDialog's own handling.
void TfrmNeuesProjekt::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            sbOKClick();
            return;
        case Qt::Key_Escape:
            sbAbbruchClick();
            return;
        case Qt::Key_F1:
            if (actions_.help) actions_.help();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

}  // namespace quobel
