// The file system as the core sees it. Every path may be in Windows form ("C:\a\b.htm",
// either separator) or host form ("/a/b.htm"); names are matched without regard to case.
// The host's, an in-memory tree and the cache a build puts over either pass one contract
// test. All may be used from several threads at once (a build reads and scans pages on
// worker threads).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quobel {

// An open output file: appended to, patched at a position, closed once.
class OutputStream {
  public:
    virtual ~OutputStream() = default;
    virtual uint64_t Size() = 0;
    virtual void Append(std::string_view bytes) = 0;
    virtual void WriteAt(uint64_t position, std::string_view bytes) = 0;
    virtual void Close() = 0;
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;

    // True for an existing file (not a folder); wildcard characters match nothing.
    virtual bool FileExists(std::string_view path) = 0;
    virtual bool DirectoryExists(std::string_view path) = 0;
    // The whole file; throws ReadError when it cannot be read.
    virtual std::string ReadFile(std::string_view path) = 0;
    // Size of an existing file; throws ReadError otherwise.
    virtual uint64_t FileSize(std::string_view path) = 0;
    // n bytes of a file from offset (fewer at its end); throws ReadError. For files too
    // large to be read whole.
    virtual std::string ReadRange(std::string_view path, uint64_t offset, size_t n) = 0;

    // Creates (or truncates) a file for writing; throws IoError.
    virtual std::unique_ptr<OutputStream> CreateFile(std::string_view path) = 0;
    // Opens an existing file for writing at its end without truncating; throws IoError.
    virtual std::unique_ptr<OutputStream> OpenForAppend(std::string_view path) = 0;
    // Creates a new, empty file with a unique name in the folder of target; returns its path.
    // Temporary files of the same target left over by a builder that is gone are removed.
    virtual std::string CreateTempFileBeside(std::string_view target) = 0;

    // Copies with overwrite; the copy gets the mode of a new file (or keeps the one of the
    // file it replaces), not the source's. Throws ReadError when the source cannot be read,
    // IoError when the copy cannot be written.
    virtual void CopyFile(std::string_view from, std::string_view to) = 0;
    // Gives a file the mode of a program (0755 less the umask); throws IoError.
    virtual void MakeExecutable(std::string_view) {}
    // Replaces to by from in one step; throws IoError.
    virtual void Rename(std::string_view from, std::string_view to) = 0;
    // Deletes a file; false when there was none or it could not be deleted.
    virtual bool DeleteFile(std::string_view path) = 0;

    // True when both paths name the same existing file.
    virtual bool SameFile(std::string_view a, std::string_view b) = 0;
    // What an existing folder is, whatever name it is reached under (on the host its device
    // and inode, the same through every link that leads to it); nothing for what is no
    // folder, or where the file system has no links and each name is a folder of its own.
    struct FolderId {
        uint64_t device = 0;
        uint64_t inode = 0;
        bool operator<(const FolderId& o) const {
            return device < o.device || (device == o.device && inode < o.inode);
        }
    };
    virtual std::optional<FolderId> FolderIdentity(std::string_view) { return std::nullopt; }
    // Where an existing file or folder really lies, every link on the way resolved, as a host
    // path; nothing where the file system has no links (or the path does not resolve).
    virtual std::optional<std::string> RealLocation(std::string_view) { return std::nullopt; }
    // The path as a person on this host names the file, for windows and console messages
    // (never for stored forms); a path that has no such name is returned unchanged.
    virtual std::string DisplayPath(std::string_view path) { return std::string(path); }

    // One name in a folder as the file system spells it. Its kind is what the listing says;
    // Other is a link, a pipe or a device, or a name whose kind the listing does not give,
    // and has to be asked of the file system by its path.
    struct FolderEntry {
        enum class Kind { File, Folder, Other };
        std::string name;
        Kind kind = Kind::Other;
    };
    // The names of an existing folder, in no particular order and without "." and "..";
    // nothing for what is no folder or cannot be listed.
    virtual std::optional<std::vector<FolderEntry>> ListFolder(std::string_view folder) = 0;

    // Writes a whole file safely: into a temporary file beside it, then renamed over it, so
    // that a failure leaves an earlier file intact. Throws IoError.
    void WriteFileAtomically(std::string_view path, std::string_view bytes);
};

}  // namespace quobel
