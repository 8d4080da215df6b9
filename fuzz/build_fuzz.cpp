// libFuzzer entry point for a whole build over an in-memory site: the input, cut at NUL
// bytes, gives the contents of a few files (pages, a style sheet, an image, a text file)
// that refer to each other by name. A build must finish with an output the container reader
// accepts entry by entry, or fail with its message; either way no temporary file remains.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "build/Build.h"
#include "build/ContainerReader.h"
#include "model/Texts.h"
#include "platform/Clock.h"
#include "platform/MemoryFileSystem.h"
#include "platform/Messages.h"

namespace {

using namespace quobel;

class SilentMessages : public Messages {
  public:
    MessageAnswer Show(const std::string&, const std::string&, MessageIcon,
                       MessageButtons) override {
        ++shown;
        return MessageAnswer::No;
    }
    int shown = 0;
};

class QuietHost : public BuildHost {
  public:
    void Pump() override {}
    bool Terminating() override { return false; }
    void ShowOutputFile(const std::string&) override {}
    void ShowCurrentFile(const std::string&) override {}
    void ShowOutputSize(const std::string&) override {}
    void ShowFinished(const std::string&) override {}
    void CloseWindow() override {}
};

class CountingRandom : public Random {
  public:
    uint32_t Below(uint32_t bound) override { return next_++ % bound; }

  private:
    uint32_t next_ = 0;
};

const char* const kNames[] = {"index.htm", "b.htm", "sub\\c.html", "s.css",
                              "p.gif",     "x.txt", "sub\\d.jpg"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    MemoryFileSystem fs;
    fs.AddFolder("C:\\PROGRAM");
    fs.AddFolder("C:\\OUT");
    size_t from = 0;
    for (const char* name : kNames) {
        if (from > input.size()) break;
        size_t to = input.find('\0', from);
        if (to == std::string::npos) to = input.size();
        fs.AddFile(std::string("C:\\Web\\") + name, input.substr(from, to - from));
        from = to + 1;
    }
    ProjectSettings settings;
    ResetToNewProject(settings, "C:\\PROGRAM\\", kEnglish);
    settings.StartFile = "C:\\Web\\index.htm";
    settings.OutputFile = "C:\\out\\site.qbk";
    settings.OutputType = "1";
    settings.BrandMarkFile = "";
    settings.FileTypes = "1TXT";
    settings.BatchBuild = true;

    SilentMessages messages;
    Texts texts;
    CountingRandom random;
    ErrorReporter reporter(messages, texts, "quobel");
    BuildContext context{fs, messages, texts, random, reporter, "C:\\PROGRAM\\"};
    QuietHost host;
    size_t entries = 0;
    BuildResult result;
    {
        Build build(settings, context, host);
        result = build.BuildOutput();
        entries = build.FileList().size();
    }
    size_t outputs = 0;
    for (const auto& [path, bytes] : fs.Files())
        if (path.rfind("C:\\OUT\\", 0) == 0 || path.rfind("C:\\out\\", 0) == 0) ++outputs;

    if (result != BuildResult::Finished) {
        if (outputs != 0 || messages.shown == 0) std::abort();  // a silent failure, or debris
        return 0;
    }
    if (outputs != 1 || messages.shown != 0) std::abort();
    ContainerReader reader(
        std::make_shared<MemoryRandomAccessFile>(fs.ReadFile("C:\\out\\site.qbk")));
    if (reader.Entries().size() + 1 != entries) std::abort();  // FileList ends with "STOP"
    for (size_t n = 1; n <= reader.Entries().size(); ++n) reader.ReadMember(n, 64u << 20);
    return 0;
}
