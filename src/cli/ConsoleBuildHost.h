// The build's host on a terminal: Ctrl+C (SIGINT), SIGTERM (timeout, service managers) and
// SIGHUP (the terminal went away) cancel like the Cancel button, so the build cleans up; progress
// (current file and output size) is shown on standard error, a few times a second at most,
// only when that is a terminal.
#pragma once

#include <signal.h>

#include <array>
#include <chrono>
#include <string>

#include "build/BuildHost.h"
#include "platform/Signals.h"

namespace quobel {

class Build;

// While it lives, the signals above only set a flag, so that long console work can stop
// and clean up; the earlier handling is restored at the end.
class CancelSignals {
  public:
    CancelSignals();
    ~CancelSignals();
    CancelSignals(const CancelSignals&) = delete;
    CancelSignals& operator=(const CancelSignals&) = delete;
    bool Raised() const;
    // The signal that came first, or 0.
    int Signal() const;

  private:
    std::array<struct sigaction, kCancelSignals.size()> previous_{};
};

class ConsoleBuildHost : public BuildHost {
  public:
    ConsoleBuildHost();
    ~ConsoleBuildHost() override;
    void Attach(Build* build) { build_ = build; }
    // The signal that cancelled the build, or 0.
    int CancelSignal() const { return signals_.Signal(); }

    void Pump() override;
    bool Terminating() override { return false; }
    void ShowOutputFile(const std::string& path) override { output_ = path; }
    void ShowCurrentFile(const std::string& path) override;
    void ShowOutputSize(const std::string& text) override;
    void ShowFinished(const std::string&) override { ClearLine(); }
    void CloseWindow() override { ClearLine(); }

  private:
    void Refresh(bool force);
    void ClearLine();

    Build* build_ = nullptr;
    CancelSignals signals_;
    bool terminal_;
    bool lineShown_ = false;
    std::string output_, current_, size_;
    std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace quobel
