// The script injected into every page of the preview. It reports to the view through
// console messages with a private prefix: the title attribute under the mouse, and every
// submitted form with its method, encoding, action, target and "name=value" results (the
// form itself is not sent; the owner decides what happens).
#pragma once
#include <QString>

namespace quobel {

inline constexpr const char* kTitleMessage = "\x01quobel-title ";
inline constexpr const char* kFormMessage = "\x01quobel-form ";

QString PageScriptSource();

}  // namespace quobel
