// Recording how a build ends, and the check between pieces of work.
#include "build/BuildOutcome.h"

#include "build/BuildHost.h"
#include "build/ErrorReports.h"
#include "platform/Errors.h"

namespace quobel {

BuildOutcome::BuildOutcome(BuildHost& host, ErrorReporter& reporter)
    : host_(host), reporter_(reporter) {}

// The user interface runs first, so a Cancel or close handled by Pump is already seen by the check
// that follows.
bool BuildOutcome::Going() {
    host_.Pump();
    return Check();
}

bool BuildOutcome::Check() {
    // Quitting is tested before a cancel, so when both are pending the build ends as Quitting,
    // without showing more.
    if (host_.Terminating() || reporter_.TerminateRequested())
        Record(BuildEnd::Quitting);
    else if (cancelRequested_)
        Record(BuildEnd::Cancelled);
    return !Ended();
}

void BuildOutcome::Record(BuildEnd kind, int code, std::string message, int point) {
    // A later cause never replaces the first one, so calling Record again after the build has
    // ended does nothing.
    if (!Ended()) stop_ = BuildStop{kind, code, std::move(message), point};
}

void BuildOutcome::RecordFailure(std::exception_ptr failure, int point) {
    try {
        std::rethrow_exception(failure);
    } catch (const IoError& e) {
        Record(BuildEnd::OutputError, e.code(), e.what());
    } catch (const CreateFileError& e) {
        // This kind of failure carries no code of its own and is recorded with code 1.
        Record(BuildEnd::OutputError, 1, e.what());
    } catch (const std::exception& e) {
        Record(BuildEnd::Fatal, 0, e.what(), point);
    } catch (...) {
        Record(BuildEnd::Fatal, 0, "Unknown failure", point);
    }
}

bool BuildOutcome::Run(int point, const std::function<void()>& body) {
    try {
        body();
    } catch (...) {
        RecordFailure(std::current_exception(), point);
    }
    // This is false as well when the build had already ended before body ran, or was ended by body
    // without a throw.
    return !Ended();
}

}  // namespace quobel
