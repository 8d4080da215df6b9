/*
 * Composes the texts of the two failure reports and shows them in a message box under the stored
 * caption. ComposeOutputFileError maps five operating-system codes to fixed texts, and
 * ComposeFatalError fills a template with version, point and message. ErrorReporter shows either
 * one, and a fatal report also sets a flag and calls onTerminate.
 */
#include "build/ErrorReports.h"

#include "model/Texts.h"
#include "platform/Errors.h"
#include "platform/Messages.h"
#include "platform/Strings.h"

namespace quobel {

// A code outside the five listed uses the caller's message as the cause.
std::string ComposeOutputFileError(const Texts& texts, int code, const std::string& message) {
    std::string cause;
    switch (code) {
        case kAccessDenied:
            cause = texts.Text(TextId::OutputAccessDenied);
            break;
        case kInvalidDrive:
            cause = texts.Text(TextId::InvalidDrive);
            break;
        case kWriteProtected:
            cause = texts.Text(TextId::DiskWriteProtected);
            break;
        case kInUse:
            cause = texts.Text(TextId::OutputInUse);
            break;
        case kDiskFull:
            cause = texts.Text(TextId::DiskFull);
            break;
        default:
            cause = message;
    }
    return texts.Text(TextId::OutputNotCreated) + "\r\n\r\n" + cause;
}

std::string ComposeFatalError(const Texts& texts, const std::string& message, int point) {
    return FormatText(texts.Text(TextId::FatalError),
                      {kProductVersion, std::to_string(point), message});
}

ErrorReporter::ErrorReporter(Messages& messages, const Texts& texts, std::string caption)
    : messages_(messages), texts_(texts), caption_(std::move(caption)) {}

void ErrorReporter::ReportOutputFileError(int code, const std::string& message) {
    messages_.Show(caption_, ComposeOutputFileError(texts_, code, message), MessageIcon::Error,
                   MessageButtons::Ok);
}

void ErrorReporter::ReportFatalError(const std::string& message, int point) {
    // A second fatal report is silent, so a chain of failures shows one box and calls onTerminate
    // once.
    if (terminateRequested_) return;
    messages_.Show(caption_, ComposeFatalError(texts_, message, point), MessageIcon::Error,
                   MessageButtons::Ok);
    terminateRequested_ = true;
    if (onTerminate) onTerminate();
}

}  // namespace quobel
