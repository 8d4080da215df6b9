// SIGTERM and SIGHUP (logging out, service managers, `timeout`) and SIGINT reach the windowed
// program as a Qt signal on its own thread, so that it can end a running build cleanly
// instead of dying with the build's temporary file left behind.
#pragma once

#include <QObject>
#include <array>
#include <csignal>

#include "platform/Signals.h"

class QSocketNotifier;

namespace quobel {

class TerminationSignals : public QObject {
    Q_OBJECT
  public:
    // Installs the handlers; the destructor puts the earlier ones back. One at a time.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

  Q_SIGNALS:
    // In the event loop, after one of kCancelSignals arrived.
    void received(int signalNumber);

  private:
    static void Handle(int signalNumber);
    void ReadPending();

    int pipe_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
    std::array<struct sigaction, kCancelSignals.size()> previous_{};
};

}  // namespace quobel
