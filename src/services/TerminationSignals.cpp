/*
 * Turns the termination signals into Qt signals: the constructor makes a nonblocking socket pair,
 * stores its write end in the file-scope writeEnd, and installs Handle for each of kCancelSignals
 * while saving the earlier actions. Handle writes the signal number as one byte. The
 * QSocketNotifier on the read end wakes the event loop, and ReadPending then emits received once
 * per byte. The destructor puts the saved actions back before it clears writeEnd and closes both
 * ends.
 */
#include "services/TerminationSignals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace quobel {

namespace {
int writeEnd = -1;  // the handler's only state: where it writes the signal's number
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    // If the pair cannot be made, the constructor returns before any handler is installed.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipe_) != 0) return;
    writeEnd = pipe_[1];
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { ReadPending(); });
    struct sigaction action {};
    action.sa_handler = &TerminationSignals::Handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kCancelSignals.size(); ++i)
        sigaction(kCancelSignals[i], &action, &previous_[i]);
}

TerminationSignals::~TerminationSignals() {
    if (pipe_[0] < 0) return;
    for (size_t i = 0; i < kCancelSignals.size(); ++i)
        sigaction(kCancelSignals[i], &previous_[i], nullptr);
    // The saved actions are back in place before this line, so no call of Handle that starts
    // afterwards can reach the descriptors closed below.
    writeEnd = -1;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void TerminationSignals::Handle(int signalNumber) {
    // write may change errno, and the code the signal interrupted may still read it.
    const int saved = errno;
    // Only the number's low eight bits are sent.
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    if (writeEnd >= 0) {
        ssize_t written = ::write(writeEnd, &byte, 1);
        (void)written;  // a full pipe holds a signal already
    }
    errno = saved;
}

void TerminationSignals::ReadPending() {
    unsigned char bytes[16];
    ssize_t n;
    // The socket is nonblocking, so the loop ends when read returns -1 with nothing left. Several
    // signals between two wakeups each give their own emission.
    while ((n = ::read(pipe_[0], bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < n; ++i) Q_EMIT received(bytes[i]);
}

}  // namespace quobel
