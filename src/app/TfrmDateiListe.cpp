// The file-list window (see TfrmDateiListe.h).
#include "app/TfrmDateiListe.h"

#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

#include "model/Texts.h"

namespace quobel {

TfrmDateiListe::TfrmDateiListe(const Texts& texts, const std::vector<std::string>& lines,
                               QWidget* parent)
    : QDialog(parent), texts_(texts) {
    setObjectName("frmDateiListe");
    // The starting size; the text edit fills the whole window through the zero-margin layout
    // below.
    resize(561, 393);
    memDateiListe = new QPlainTextEdit(this);
    memDateiListe->setObjectName("memDateiListe");
    memDateiListe->setReadOnly(true);
    // Read-only plus these flags: the text can be selected and copied with mouse and keyboard but
    // not edited.
    memDateiListe->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                           Qt::TextSelectableByKeyboard);
    // Long paths are not wrapped but scroll sideways; both scroll bars always show.
    memDateiListe->setLineWrapMode(QPlainTextEdit::NoWrap);
    memDateiListe->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memDateiListe->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QString text;
    // Every line gets a '\n', the last one included.
    for (const std::string& line : lines) text += QString::fromStdString(line) + '\n';
    memDateiListe->setPlainText(text);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memDateiListe);
    // Sets the title from the texts; it only needs the widget to exist, so it could be called
    // again later.
    InitSprache();
    // Centred on its screen; screen() can be null, in which case the window stays where Qt puts
    // it.
    if (QScreen* screen = this->screen()) move(screen->geometry().center() - rect().center());
}

void TfrmDateiListe::InitSprache() {
    setWindowTitle(QString::fromStdString(texts_.Text(TextId::FileList)));
}

}  // namespace quobel
