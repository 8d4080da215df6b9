// A file system over another that lists each folder once and answers look-ups from there:
// a build makes one for its duration, so that thousands of names cost few system calls.
#pragma once

#include <cstdint>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "platform/FileSystem.h"

namespace quobel {

// Whether a file or folder exists, and which spelling a name has (exact first, else the
// first in sorted order of the same upper-case form), is answered from the inner file
// system's folder listings, each made once; a name whose kind the listing does not give (a
// link) is asked of the inner one. Reads, identities, real locations and display paths go
// to the inner one with every name spelt as found, so that it finds them at once.
//
// Files created, copied, renamed or deleted through this file system are seen at once. A
// change made by anyone else (another program, or this one through another file system)
// after a folder was listed may go unseen for as long as this object lives: that is what
// the cache is for, so make one per build and drop it with the build.
//
// Every method may be called from several threads at once. The inner file system must
// allow that too; it is never called while this one holds its lock.
class CachingFileSystem : public FileSystem {
  public:
    explicit CachingFileSystem(FileSystem& inner) : inner_(inner) {}
    CachingFileSystem(const CachingFileSystem&) = delete;
    CachingFileSystem& operator=(const CachingFileSystem&) = delete;

    bool FileExists(std::string_view path) override;
    bool DirectoryExists(std::string_view path) override;
    std::string ReadFile(std::string_view path) override;
    uint64_t FileSize(std::string_view path) override;
    std::string ReadRange(std::string_view path, uint64_t offset, size_t n) override;
    std::unique_ptr<OutputStream> CreateFile(std::string_view path) override;
    std::unique_ptr<OutputStream> OpenForAppend(std::string_view path) override;
    // The folder is listed afresh afterwards: the inner one may have removed left-over
    // temporary files beside the new one.
    std::string CreateTempFileBeside(std::string_view target) override;
    void CopyFile(std::string_view from, std::string_view to) override;
    void MakeExecutable(std::string_view path) override;
    void Rename(std::string_view from, std::string_view to) override;
    bool DeleteFile(std::string_view path) override;
    bool SameFile(std::string_view a, std::string_view b) override;
    std::optional<FolderId> FolderIdentity(std::string_view folder) override;
    // A name its folder's listing shows to be a plain file or folder lies where its folder
    // really lies: the folder is asked once, not every name of every file.
    std::optional<std::string> RealLocation(std::string_view path) override;
    std::string DisplayPath(std::string_view path) override;
    std::optional<std::vector<FolderEntry>> ListFolder(std::string_view folder) override;

  private:
    using Kind = FolderEntry::Kind;
    // One folder as listed once. Names are held by their upper-case form with the first of
    // that form in sorted order (the case-insensitive match); the rare further names of the
    // same form are held apart by their own spelling.
    struct Listing {
        struct Form {
            std::string name;
            Kind kind = Kind::Other;
            int spellings = 1;
        };
        bool listed = false;  // false: the folder could not be listed, its names are asked
        std::unordered_map<std::string, Form> byUpper;
        std::unordered_map<std::string, Kind> others;
        // Both return true when a name of several spellings was involved, which may change
        // where a path leads.
        bool Add(const std::string& name, Kind kind);
        bool Remove(const std::string& name);
    };
    // A name looked up in its folder's listing.
    struct Lookup {
        enum class State { Unlisted, Absent, Found } state = State::Absent;
        std::string name;  // as spelt in the folder
        Kind kind = Kind::Other;
        bool unique = true;  // the only name of its upper-case form
    };
    // A folder path resolved from the drive's root.
    struct Folder {
        enum class State { Missing, Found, Unlisted } state = State::Missing;
        std::string spelt;  // Found: the path as the file system spells it
        // Every name on the way has one spelling, so every spelling of the path leads here.
        bool unique = true;
    };
    // A path as this file system sees it.
    struct Found {
        // Unknown: for the inner one to answer (no drive, a drive's root, a folder that
        // cannot be listed); Missing: no such folder; Absent: the folder holds no such name.
        enum class State { Unknown, Missing, Absent, Listed } state = State::Unknown;
        std::string folder;  // Absent, Listed: the folder as spelt
        std::string name;    // Absent: as asked; Listed: as spelt
        Kind kind = Kind::Other;
        std::string Path() const;
    };

    Found Look(std::string_view path);
    Folder ResolveFolder(std::string_view folder);
    Folder WalkFolder(std::string_view folder);
    Lookup FindIn(const std::string& folder, std::string_view name);
    // The path to hand the inner one: as spelt where known, as asked otherwise.
    static std::string Pass(const Found& f, std::string_view asked);
    // Keep the listings right after a file was written at target or removed from gone.
    void NoteWritten(const Found& target);
    void NoteRemoved(const Found& gone);
    // Drops everything cached; the caller holds the lock.
    void ForgetLocked();

    FileSystem& inner_;
    std::shared_mutex mutex_;
    // Folder as spelt -> its listing.
    std::unordered_map<std::string, Listing> listings_;
    // Upper-cased folder path as asked -> where it leads, for paths of one spelling per name.
    std::unordered_map<std::string, Folder> folders_;
    // Folder as spelt -> where it really lies.
    std::unordered_map<std::string, std::optional<std::string>> realFolders_;
    // Counts the changes made through this object, so that what was looked up from the
    // inner one meanwhile is not cached out of date.
    uint64_t changes_ = 0;
};

}  // namespace quobel
