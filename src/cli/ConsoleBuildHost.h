// The build's host on a terminal: Ctrl+C cancels like the Cancel button, and progress
// (current file and output size) is shown on standard error, a few times a second at most,
// only when that is a terminal.
#pragma once

#include <chrono>
#include <string>

#include "build/BuildHost.h"

namespace quobel {

class Build;

class ConsoleBuildHost : public BuildHost {
public:
    ConsoleBuildHost();
    ~ConsoleBuildHost() override;
    void Attach(Build* build) { build_ = build; }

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
    bool terminal_;
    bool lineShown_ = false;
    std::string output_, current_, size_;
    std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace quobel
