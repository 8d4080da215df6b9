// How a build ends: the first failure, cancel or quit is recorded once, where it is met; the
// stages ask Going() between pieces of work and return as soon as it is false, and the
// driver reports the record and acts on it in one place.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace quobel {

class BuildHost;
class ErrorReporter;

enum class BuildEnd {
    Running,        // nothing has ended the build
    Declined,       // the author did not want the output overwritten
    Cancelled,      // Cancel, Esc, closing the build window, a termination signal
    Quitting,       // the program is ending: the build stops without showing more
    Refused,        // the output would destroy an input; message says which
    ReaderMissing,  // the reader a stand-alone output begins with is not there
    OutputError,    // the output could not be written: code and message
    Fatal,          // any other failure: message, and point names the step that met it
    Unfollowed,     // a strict build met references it cannot follow; message lists them
};

struct BuildStop {
    BuildEnd kind = BuildEnd::Running;
    int code = 0;
    std::string message;
    int point = 0;
};

class BuildOutcome {
  public:
    BuildOutcome(BuildHost& host, ErrorReporter& reporter);

    // Lets the user interface run, then says whether the build goes on; a cancel or quit seen
    // here is recorded.
    bool Going();
    bool Ended() const { return stop_.kind != BuildEnd::Running; }
    void RequestCancel() { cancelRequested_ = true; }
    bool CancelRequested() const { return cancelRequested_; }

    // Records what ended the build, unless something ended it before: the first cause is
    // the one reported.
    void Record(BuildEnd kind, int code = 0, std::string message = {}, int point = 0);
    // Records a failure by its kind: a failure to write the output by its code, any other
    // as fatal at point.
    void RecordFailure(std::exception_ptr failure, int point);
    // Runs body; what it throws is recorded as its failure. False when the build has ended.
    bool Run(int point, const std::function<void()>& body);

    const BuildStop& Stop() const { return stop_; }

  private:
    // Going without letting the user interface run.
    bool Check();

    BuildHost& host_;
    ErrorReporter& reporter_;
    bool cancelRequested_ = false;
    BuildStop stop_;
};

}  // namespace quobel
