#include "build/ErrorReports.h"

#include "model/Texts.h"
#include "platform/Errors.h"
#include "platform/Messages.h"
#include "platform/Strings.h"

namespace quobel {

std::string ComposeOutputFileError(const Texts& texts, int code, const std::string& message) {
    std::string cause;
    switch (code) {
        case kAccessDenied: cause = texts.Text(50); break;
        case kInvalidDrive: cause = texts.Text(113); break;
        case kWriteProtected: cause = texts.Text(57); break;
        case kInUse: cause = texts.Text(54); break;
        case kDiskFull: cause = texts.Text(58); break;
        default: cause = message;
    }
    return texts.Text(52) + "\r\n\r\n" + cause;
}

std::string ComposeFatalError(const Texts& texts, const std::string& message, int point) {
    return FormatText(texts.Text(17), {kProductVersion, std::to_string(point), message});
}

ErrorReporter::ErrorReporter(Messages& messages, const Texts& texts, std::string caption)
    : messages_(messages), texts_(texts), caption_(std::move(caption)) {}

void ErrorReporter::ReportOutputFileError(int code, const std::string& message) {
    messages_.Show(caption_, ComposeOutputFileError(texts_, code, message), MessageIcon::Error,
                   MessageButtons::Ok);
}

void ErrorReporter::ReportFatalError(const std::string& message, const std::string& /*className*/,
                                     int point) {
    if (terminateRequested_) return;
    messages_.Show(caption_, ComposeFatalError(texts_, message, point), MessageIcon::Error,
                   MessageButtons::Ok);
    terminateRequested_ = true;
    if (onTerminate) onTerminate();
}

}  // namespace quobel
