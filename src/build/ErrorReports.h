// The two reports of a failed build: why the output file could not be written (by the
// operating system's error code), and any other failure with version and point number,
// after which the program ends. The message box caption is the program's file name.
#pragma once

#include <functional>
#include <string>

namespace quobel {

class Messages;
class Texts;

inline constexpr const char* kProductVersion = "1.4";

// Point numbers: the build step whose handler caught a failure.
enum BuildPoint : int {
    kPointPackEntry = 1,
    kPointWriteHeader = 3,
    kPointStorePageEntry = 4,
    kPointStoreFileEntry = 5,
    kPointScanPage = 6,
    kPointWriteFileTable = 7,
    kPointBuildOutput = 8,
};

// Text 52, an empty line, and the cause for code (or message for a code not in the table).
std::string ComposeOutputFileError(const Texts& texts, int code, const std::string& message);
// Text 17 filled with the version, the point number and the message.
std::string ComposeFatalError(const Texts& texts, const std::string& message, int point);

class ErrorReporter {
  public:
    // caption: the running program's file name in lower case.
    ErrorReporter(Messages& messages, const Texts& texts, std::string caption);

    void ReportOutputFileError(int code, const std::string& message);
    // Shows the fatal report once and asks the program to end.
    void ReportFatalError(const std::string& message, int point);
    bool TerminateRequested() const { return terminateRequested_; }
    // Called when a fatal report asks the program to end.
    std::function<void()> onTerminate;

    Messages& messages() { return messages_; }
    const Texts& texts() const { return texts_; }
    const std::string& caption() const { return caption_; }

  private:
    Messages& messages_;
    const Texts& texts_;
    std::string caption_;
    bool terminateRequested_ = false;
};

}  // namespace quobel
