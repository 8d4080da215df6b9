// Message boxes of the windows: QMessageBox, application-modal, owned by the active window.
#pragma once
#include "platform/Messages.h"

namespace quobel {

class QtMessages : public Messages {
  public:
    MessageAnswer Show(const std::string& caption, const std::string& text, MessageIcon icon,
                       MessageButtons buttons) override;
};

}  // namespace quobel
