// The file list of a finished build: one line per stored file, "n<TAB>path", read-only
// but selectable; Esc closes it.
#pragma once
#include <QDialog>
#include <string>
#include <vector>

class QPlainTextEdit;

namespace quobel {

class Texts;

class TfrmDateiListe : public QDialog {
    Q_OBJECT
  public:
    TfrmDateiListe(const Texts& texts, const std::vector<std::string>& lines,
                   QWidget* parent = nullptr);
    void InitSprache();
    QPlainTextEdit* memDateiListe = nullptr;

  private:
    const Texts& texts_;
};

}  // namespace quobel
