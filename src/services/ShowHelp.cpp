// Starting the reader program on the help file (see ShowHelp.h).
#include "services/ShowHelp.h"

#include "build/Build.h"
#include "model/Texts.h"
#include "platform/FileSystem.h"
#include "platform/Messages.h"
#include "platform/Shell.h"
#include "platform/Strings.h"

namespace quobel {

// A '#' is added to the anchor when missing. For example, ("h.qbk", 7, "intro") gives "\"h.qbk\"
// !1|2|3|7#intro"; an empty anchor adds nothing.
std::string HelpParameters(const std::string& helpFile, int topic, const std::string& anchor) {
    std::string a = anchor;
    if (!a.empty() && a[0] != '#') a.insert(a.begin(), '#');
    return "\"" + helpFile + "\" !1|2|3|" + std::to_string(topic) + a;
}

// The reader program is checked first, then the help file. The reader is started only when both
// exist; otherwise the matching message is shown.
void ShowHelp(int topic, const std::string& anchor, const std::string& programFolder,
              const Texts& texts, FileSystem& fs, Messages& messages, Shell& shell) {
    const std::string reader = programFolder + kLinuxReaderProgram;
    const std::string helpFile = programFolder + texts.Text(TextId::HelpFileName);
    if (!fs.FileExists(reader)) {
        ReportReaderMissing(messages, texts, TextId::NeededForHelp, kLinuxReaderProgram);
    } else if (!fs.FileExists(helpFile)) {
        messages.Show(
            texts.Text(TextId::HelpNotAvailable),
            FormatText(texts.Text(TextId::FileCouldNotBeFound), {texts.Text(TextId::HelpFileName)}),
            MessageIcon::Error, MessageButtons::Ok);
    } else {
        shell.StartProgram(reader, HelpParameters(helpFile, topic, anchor));
    }
}

}  // namespace quobel
