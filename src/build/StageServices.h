// What every stage of a build uses: the file system, the texts, the window that shows the
// build's progress, and the outcome each stage records its end in.
#pragma once

#include <cstdint>
#include <string>

#include "build/BuildHost.h"
#include "build/BuildOutcome.h"
#include "platform/FileSystem.h"
#include "platform/Strings.h"

namespace quobel {

class Texts;

// The output size text: bytes / 1024, fraction dropped, followed by " KB".
inline std::string OutputSizeText(uint64_t bytes) {
    return std::to_string(bytes / 1024) + " KB";
}

struct StageServices {
    FileSystem& fs;
    const Texts& texts;
    BuildHost& host;
    BuildOutcome& outcome;

    // Shows the file being scanned or stored (an upper-cased full path) as the host names it.
    void ShowFile(const std::string& path) {
        host.ShowCurrentFile(fs.DisplayPath(LowerAscii(path)));
    }
    void ShowSize(uint64_t bytes) { host.ShowOutputSize(OutputSizeText(bytes)); }
};

}  // namespace quobel
