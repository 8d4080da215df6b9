// Test doubles for the services: scripted message boxes that record every call, a build
// host that records what the build window would show, and a fixed random source.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "build/BuildHost.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/Shell.h"

namespace quobel::test {

struct MessageCall {
    std::string caption;
    std::string text;
    MessageIcon icon;
    MessageButtons buttons;
};

class ScriptedMessages : public Messages {
  public:
    MessageAnswer Show(const std::string& caption, const std::string& text, MessageIcon icon,
                       MessageButtons buttons) override;
    std::deque<MessageAnswer> answers;  // taken in order; Ok (or No) when empty
    std::vector<MessageCall> calls;
    // Runs while each message is shown (a test looks at the screen meanwhile).
    std::function<void(const MessageCall&)> onShow;
};

class RecordingHost : public BuildHost {
  public:
    void Pump() override;
    bool Terminating() override { return terminating; }
    void ShowOutputFile(const std::string& path) override { outputFile = path; }
    void ShowCurrentFile(const std::string& path) override { currentFiles.push_back(path); }
    void ShowOutputSize(const std::string& text) override { sizes.push_back(text); }
    void ShowFinished(const std::string& text) override { finished = text; }
    void CloseWindow() override { ++closed; }

    // Runs on every pump, with its count; a test uses it to cancel at a chosen moment.
    std::function<void(long)> onPump;
    long pumps = 0;
    bool terminating = false;
    std::string outputFile, finished;
    std::vector<std::string> currentFiles, sizes;
    int closed = 0;
};

// Records what would be opened or started.
class RecordingShell : public Shell {
  public:
    bool OpenDocument(const std::string& target) override {
        documents.push_back(target);
        return opens;
    }
    bool StartProgram(const std::string& program, const std::string& parameters) override {
        programs.push_back({program, parameters});
        return true;
    }
    bool opens = true;  // false: the desktop has no program for the document
    std::vector<std::string> documents;
    std::vector<std::pair<std::string, std::string>> programs;
};

class FixedRandom : public Random {
  public:
    explicit FixedRandom(std::vector<uint32_t> values) : values_(std::move(values)) {}
    uint32_t Below(uint32_t bound) override { return values_[next_++ % values_.size()] % bound; }

  private:
    std::vector<uint32_t> values_;
    size_t next_ = 0;
};

}  // namespace quobel::test
