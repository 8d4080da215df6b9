// What a build asks of the window it runs in (the build window, or the console): keep
// the user interface alive, show progress, and close when a build is abandoned.
#pragma once

#include <string>

namespace quobel {

class BuildHost {
  public:
    virtual ~BuildHost() = default;
    // Lets pending user-interface work run (Cancel, Esc, closing); called very often, so it
    // must be cheap.
    virtual void Pump() = 0;
    // True once the program is quitting; the build then stops without showing more.
    virtual bool Terminating() = 0;
    // The output file's path, in lower case, shown once at the start.
    virtual void ShowOutputFile(const std::string& path) = 0;
    // The file being stored, in lower case.
    virtual void ShowCurrentFile(const std::string& path) = 0;
    // The output size as "37 KB".
    virtual void ShowOutputSize(const std::string& text) = 0;
    // The finished text ("FINISHED !!!").
    virtual void ShowFinished(const std::string& text) = 0;
    // An interactive build closes its window when it is abandoned.
    virtual void CloseWindow() = 0;
    // The crawl runs under a busy cursor; questions and failure reports never do.
    virtual void SetBusy(bool) {}
};

}  // namespace quobel
