// The signals that cancel long work in both programs (Ctrl+C, a service manager or `timeout`,
// a terminal or session that went away), and the exit code of a program they cancelled.
#pragma once

#include <array>
#include <csignal>

namespace quobel {

inline constexpr std::array<int, 3> kCancelSignals = {SIGINT, SIGTERM, SIGHUP};

// 128 + the signal's number, as a shell reports a program the signal ended.
constexpr int SignalExitCode(int signalNumber) {
    return 128 + signalNumber;
}

}  // namespace quobel
