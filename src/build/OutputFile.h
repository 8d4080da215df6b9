// The output file of one build: written to a temporary file beside the target and put in
// the target's place only when complete, so that a failed or cancelled build leaves
// whatever stood there before.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/FileSystem.h"

namespace quobel {

class OutputFile {
  public:
    // target: the output's full path.
    OutputFile(FileSystem& fs, std::string target);
    // Removes an unfinished temporary file.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& Target() const { return target_; }
    const std::string& Key() const { return key_; }  // the target's upper-cased path
    // Whether a file stood at the target when the build began.
    bool Existed() const { return existed_; }
    // Whether path names the target (by name, or as the same file).
    bool IsTarget(const std::string& path, const std::string& upperPath) const;

    // Starts the temporary file with a copy of program, made executable (a stand-alone
    // output begins with the reader program).
    void StartWithCopyOf(const std::string& program);
    // Opens the temporary file (made now unless started) to append to it.
    void Open();
    void Append(std::string_view bytes);
    void WriteAt(uint64_t position, std::string_view bytes);
    uint64_t Size() const { return size_; }

    // Closes the temporary file; nothing more is appended.
    void Close();
    // The container written so far becomes the tail of a web book, in a second temporary
    // file that then takes the first one's place. After Close.
    void MakeWebBook();
    // Puts the closed temporary file in the target's place.
    void Commit();
    // Closes and removes the temporary file; the target stays as it was.
    void Discard();

  private:
    FileSystem& fs_;
    const std::string target_;
    const std::string key_;
    const bool existed_;
    std::string temp_;  // where the output is written until it is complete
    std::unique_ptr<OutputStream> stream_;
    uint64_t size_ = 0;
};

}  // namespace quobel
