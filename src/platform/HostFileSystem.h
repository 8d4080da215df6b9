// The host's file system behind the Windows path rules: drive Z: is "/", further drives
// come from QUOBEL_DRIVES ("C=/mnt/win;D=/srv/d"), and each name is looked up exact first,
// then as the first case-insensitive match in sorted order, with cached folder listings.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/FileSystem.h"

namespace quobel {

class HostFileSystem : public FileSystem {
  public:
    // drives: the QUOBEL_DRIVES text; Z: is "/" unless it names Z itself.
    explicit HostFileSystem(std::string_view drives = {});
    ~HostFileSystem() override;
    HostFileSystem(const HostFileSystem&) = delete;
    HostFileSystem& operator=(const HostFileSystem&) = delete;
    // Reads QUOBEL_DRIVES from the environment.
    static std::unique_ptr<HostFileSystem> FromEnvironment();

    bool FileExists(std::string_view path) override;
    bool DirectoryExists(std::string_view path) override;
    std::string ReadFile(std::string_view path) override;
    uint64_t FileSize(std::string_view path) override;
    std::optional<FolderId> FolderIdentity(std::string_view folder) override;
    std::optional<std::string> RealLocation(std::string_view path) override;
    std::string ReadRange(std::string_view path, uint64_t offset, size_t n) override;
    std::unique_ptr<OutputStream> CreateFile(std::string_view path) override;
    std::unique_ptr<OutputStream> OpenForAppend(std::string_view path) override;
    std::string CreateTempFileBeside(std::string_view target) override;
    void CopyFile(std::string_view from, std::string_view to) override;
    void MakeExecutable(std::string_view path) override;
    void Rename(std::string_view from, std::string_view to) override;
    bool DeleteFile(std::string_view path) override;
    bool SameFile(std::string_view a, std::string_view b) override;
    // Through the drive table, each existing name as the host spells it ("z:\\TMP\\a.htm" ->
    // "/tmp/a.htm"), answered from the cached folder listings.
    std::string DisplayPath(std::string_view path) override;
    void ClearCache() override {
        std::lock_guard<std::recursive_mutex> lock(cacheMutex_);
        listings_.clear();
        folderHosts_.clear();
        realFolders_.clear();
    }
    void TrustListings(bool on) override {
        std::lock_guard<std::recursive_mutex> lock(cacheMutex_);
        trustListings_ = on;
        folderHosts_.clear();
        realFolders_.clear();
    }

    // The host path a path names, or nothing when its drive is not mapped.
    std::optional<std::string> ToHost(std::string_view path);

  private:
    // One folder as listed once per build: each name with its type as the listing gave it
    // (DT_UNKNOWN or a link is asked of the file system). Names are held by their upper-case
    // form with the first of that form in sorted order (the case-insensitive match); the
    // rare further names of the same form are held apart by their own spelling.
    struct Listing {
        struct Entry {
            std::string name;
            unsigned char type = 0;
        };
        std::unordered_map<std::string, Entry> byUpperName;
        std::unordered_map<std::string, unsigned char> others;
        void Add(const std::string& name, unsigned char type);
        void Remove(const std::string& name);
        // The type of a name spelt exactly so, or nothing.
        std::optional<unsigned char> Exact(const std::string& name, const std::string& upper) const;
    };
    // Where a path leads on the host: the host path, and for the last name whether the
    // listing of its folder holds it, with its type.
    struct Resolved {
        std::string host;
        bool listed = false;
        unsigned char type = 0;
    };
    std::optional<Resolved> Resolve(std::string_view path);
    Listing& ListFolder(const std::string& hostFolder);
    // Keeps a cached listing current when this program creates or removes a file, instead
    // of listing the folder anew.
    void NoteCreated(const std::string& hostPath);
    void NoteRemoved(const std::string& hostPath);
    bool IsType(std::string_view path, bool wantFolder);
    std::string HostOrThrow(std::string_view path);
    void RemoveStaleTempFiles(const std::string& folder, const std::string& name);
    void ReleaseTempLock(const std::string& hostPath);

    std::map<char, std::string> drives_;
    // Guards the cached listings: the build's threads read pages and ask for files at once.
    std::recursive_mutex cacheMutex_;
    std::unordered_map<std::string, Listing> listings_;
    // Upper-cased full folder paths whose every name was found -> their host paths.
    std::unordered_map<std::string, std::string> folderHosts_;
    // While the listings are trusted: host folders -> where they really lie (links resolved).
    std::unordered_map<std::string, std::optional<std::string>> realFolders_;
    std::atomic<bool> trustListings_{false};
    std::unordered_map<std::string, int>
        tempLocks_;  // temporary file -> descriptor holding its lock
};

}  // namespace quobel
