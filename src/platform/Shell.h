// The shell: open a document or address in its associated program, or start a program
// with a Windows-style parameter text. Nothing waits for the started program beyond a
// moment to see a document opener fail.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace quobel {

class Shell {
  public:
    virtual ~Shell() = default;
    // Opens a file or an address with the desktop's associated program.
    virtual bool OpenDocument(const std::string& target) = 0;
    // Starts program with parameters (split like a Windows command line); detached.
    virtual bool StartProgram(const std::string& program, const std::string& parameters) = 0;
};

// How long opening a document waits for xdg-open to fail (it ends once the document's
// program is started; a failure shows at once).
inline constexpr std::chrono::milliseconds kOpenDocumentWait{1500};

// xdg-open for documents, posix_spawn for programs.
class HostShell : public Shell {
  public:
    bool OpenDocument(const std::string& target) override;
    bool StartProgram(const std::string& program, const std::string& parameters) override;
};

// Splits a parameter text at blanks; double quotes group and are removed.
std::vector<std::string> SplitParameters(const std::string& parameters);

}  // namespace quobel
