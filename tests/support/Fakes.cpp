/*
 * Records each message and each pump before running the test's hook, so a hook always sees the
 * call or count just added.
 */
#include "support/Fakes.h"

namespace quobel::test {

MessageAnswer ScriptedMessages::Show(const std::string& caption, const std::string& text,
                                     MessageIcon icon, MessageButtons buttons) {
    calls.push_back({caption, text, icon, buttons});
    if (onShow) onShow(calls.back());
    if (!answers.empty()) {
        MessageAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    // Unscripted answer: Ok for an Ok-only box, otherwise No.
    return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
}

void RecordingHost::Pump() {
    ++pumps;
    if (onPump) onPump(pumps);
}

}  // namespace quobel::test
