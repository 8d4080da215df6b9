// Qt's own texts (message-box buttons, file dialogs) in the interface language: one
// catalogue installed at a time, replaced when the language changes.
#pragma once

#include <memory>

class QTranslator;

namespace quobel {

class QtTranslation {
  public:
    QtTranslation();
    ~QtTranslation();
    QtTranslation(const QtTranslation&) = delete;
    QtTranslation& operator=(const QtTranslation&) = delete;
    // Installs Qt's catalogue for the language (model/Texts: English needs none), removing
    // the one installed before.
    void Use(int language);

  private:
    std::unique_ptr<QTranslator> translator_;
};

}  // namespace quobel
