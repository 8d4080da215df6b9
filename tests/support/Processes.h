// Process numbers for tests of what a gone or a living process left behind.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace quobel::test {

// The number of a process that existed and has ended (a child, waited for).
inline pid_t GoneProcessId() {
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    return gone;
}

// Both as text: a gone process's number and a living one's (this process's parent).
struct ProcessIds {
    std::string gone = std::to_string(GoneProcessId());
    std::string alive = std::to_string(getppid());
};

}  // namespace quobel::test
