// The host's file system behind the Windows path rules: drive Z: is "/", further drives
// come from QUOBEL_DRIVES ("C=/mnt/win;D=/srv/d"), and each name is looked up exact first,
// then as the first case-insensitive match in sorted order. Nothing is cached: every call
// asks the host (a build puts a CachingFileSystem over it).
#pragma once

#include <sys/stat.h>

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
    // "/tmp/a.htm").
    std::string DisplayPath(std::string_view path) override;
    std::optional<std::vector<FolderEntry>> ListFolder(std::string_view folder) override;

    // The host path a path names, or nothing when its drive is not mapped.
    std::optional<std::string> ToHost(std::string_view path);

  private:
    std::optional<std::string> StatPath(std::string_view path, struct stat& st);
    int OpenToRead(std::string_view path, std::string& host, uint64_t& size);
    bool IsType(std::string_view path, bool wantFolder);
    std::string HostOrThrow(std::string_view path);
    void RemoveStaleTempFiles(const std::string& folder, const std::string& name);
    void ReleaseTempLock(const std::string& hostPath);

    std::map<char, std::string> drives_;
    // Temporary file -> descriptor holding its lock; several threads may make and rename them.
    std::mutex tempMutex_;
    std::unordered_map<std::string, int> tempLocks_;
};

}  // namespace quobel
