/*
 * Turns the cancel signals into a flag that Pump passes to the attached build as a cancel request,
 * and draws one progress line of output size and current file on standard error. The line is
 * redrawn at most every 250 ms unless forced, only on a terminal, and is cleared when the build
 * finishes, the window closes or the host is destroyed.
 */
#include "cli/ConsoleBuildHost.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "build/Build.h"

namespace quobel {

namespace {
volatile std::sig_atomic_t gInterrupted = 0;
extern "C" void OnInterrupt(int sig) {
    // Only the first signal is kept, so Signal reports what started the cancel even if others
    // follow.
    if (gInterrupted == 0) gInterrupted = sig;
}
}  // namespace

CancelSignals::CancelSignals() {
    // The flag is one global shared by every instance, so it is reset here and an earlier
    // interruption does not carry over.
    gInterrupted = 0;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by these signals resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kCancelSignals.size(); ++i)
        sigaction(kCancelSignals[i], &action, &previous_[i]);
}

CancelSignals::~CancelSignals() {
    for (size_t i = 0; i < kCancelSignals.size(); ++i)
        sigaction(kCancelSignals[i], &previous_[i], nullptr);
}

bool CancelSignals::Raised() const {
    return gInterrupted != 0;
}

int CancelSignals::Signal() const {
    return gInterrupted;
}

ConsoleBuildHost::ConsoleBuildHost() : terminal_(isatty(STDERR_FILENO) == 1) {}

ConsoleBuildHost::~ConsoleBuildHost() {
    ClearLine();
}

void ConsoleBuildHost::Pump() {
    // The handler only sets a flag; the cancel request is made here, on the thread that calls
    // Pump, and only once because CancelRequested is checked first.
    if (signals_.Raised() && build_ && !build_->CancelRequested()) build_->RequestCancel();
}

void ConsoleBuildHost::ShowCurrentFile(const std::string& path) {
    current_ = path;
    Refresh(false);
}

void ConsoleBuildHost::ShowOutputSize(const std::string& text) {
    size_ = text;
    Refresh(false);
}

void ConsoleBuildHost::Refresh(bool force) {
    if (!terminal_) return;
    auto now = std::chrono::steady_clock::now();
    // Without force, a redraw within 250 ms of the last one is skipped; the newest text is still
    // stored and shows at the next drawn update.
    if (!force && now - lastDraw_ < std::chrono::milliseconds(250)) return;
    lastDraw_ = now;
    std::string line = size_ + "  " + current_;
    // A line over 100 characters keeps its first 40 and last 57 with "..." between: 40 + 3 + 57 =
    // 100, so the end of a long path stays visible.
    if (line.size() > 100) line = line.substr(0, 40) + "..." + line.substr(line.size() - 57);
    // "\r" returns to the line's start and "\033[K" clears to its end, so each drawing replaces
    // the previous one in place.
    std::fprintf(stderr, "\r\033[K%s", line.c_str());
    std::fflush(stderr);
    lineShown_ = true;
}

void ConsoleBuildHost::ClearLine() {
    if (!lineShown_) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    lineShown_ = false;
}

}  // namespace quobel
