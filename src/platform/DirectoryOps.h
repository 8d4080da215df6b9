// The folder operations of an extraction into a folder someone names: folders opened once and
// then worked on by plain names inside them (never following a link, never replacing a name),
// so that what is done lands in the folder that was checked. The host implements them on
// folder descriptors; an in-memory double can fail any step, for tests of every failure.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quobel {

// A failed folder operation: the message names the step and the cause, code is the errno
// value (EEXIST for a name that is taken).
class FolderError : public std::runtime_error {
  public:
    FolderError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

  private:
    int code_;
};

enum class NameKind { Missing, Folder, Other };

// A file being written into an open folder.
class NewFile {
  public:
    virtual ~NewFile() = default;
    virtual void Write(std::string_view bytes) = 0;
    // Ends the writing; a failure to store what was written throws.
    virtual void Close() = 0;
};

// Who may change a folder's names, as far as an extraction cares.
struct FolderMode {
    bool othersMayWrite = false;  // writable by users who are neither its owner nor its group
    bool sticky = false;          // others may add names, but only rename or remove their own
};

// An open folder. Names are plain names inside it (no separator).
class OpenFolder {
  public:
    virtual ~OpenFolder() = default;
    // The path it was opened under, for messages.
    virtual const std::string& Path() const = 0;
    virtual FolderMode Mode() = 0;
    // What name is, links not followed (a link is Other).
    virtual NameKind Kind(const std::string& name) = 0;
    // Creates a new file name (not when the name is taken, whatever it is).
    virtual std::unique_ptr<NewFile> CreateFile(const std::string& name) = 0;
    // Renames name (a file or a folder) to toName in folder to; fails with EEXIST when toName
    // is taken there, never replacing it.
    virtual void Move(const std::string& name, OpenFolder& to, const std::string& toName) = 0;
    virtual void RemoveFile(const std::string& name) = 0;
    // Removes an empty folder.
    virtual void RemoveFolder(const std::string& name) = 0;
    // Creates a work folder of this process, named prefix and a unique ending, with the mode
    // of a new folder; nameOut receives its name. The host first removes the work folders of
    // prefix whose process is gone (with the files in them, never one holding a folder), and
    // holds a lock on the new one while it is open.
    virtual std::unique_ptr<OpenFolder> MakeWorkFolder(std::string_view prefix,
                                                       std::string& nameOut) = 0;
};

class DirectoryOps {
  public:
    virtual ~DirectoryOps() = default;
    // What path is, links followed (the person's own path may lead through links).
    virtual NameKind Kind(const std::string& path) = 0;
    virtual std::unique_ptr<OpenFolder> Open(const std::string& path) = 0;
    // Creates one folder (its parent exists) with the mode of a new folder.
    virtual void MakeFolder(const std::string& path) = 0;
    // Removes an empty folder.
    virtual void RemoveFolder(const std::string& path) = 0;
};

// The host's folders.
DirectoryOps& HostDirectories();

}  // namespace quobel
