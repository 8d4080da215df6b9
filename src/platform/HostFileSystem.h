// The host's file system behind the Windows path rules: drive Z: is "/", further drives
// come from QUOBEL_DRIVES ("C=/mnt/win;D=/srv/d"), and each name is looked up exact first,
// then as the first case-insensitive match in sorted order, with cached folder listings.
#pragma once

#include <map>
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
    // Reads QUOBEL_DRIVES from the environment.
    static std::unique_ptr<HostFileSystem> FromEnvironment();

    bool FileExists(std::string_view path) override;
    bool DirectoryExists(std::string_view path) override;
    std::string ReadFile(std::string_view path) override;
    uint64_t FileSize(std::string_view path) override;
    std::unique_ptr<OutputStream> CreateFile(std::string_view path) override;
    std::unique_ptr<OutputStream> OpenForAppend(std::string_view path) override;
    std::string CreateTempFileBeside(std::string_view target) override;
    void CopyFile(std::string_view from, std::string_view to) override;
    void Rename(std::string_view from, std::string_view to) override;
    bool DeleteFile(std::string_view path) override;
    bool SameFile(std::string_view a, std::string_view b) override;
    void ClearCache() override { listings_.clear(); }

    // The host path a path names, or nothing when its drive is not mapped.
    std::optional<std::string> ToHost(std::string_view path);

private:
    struct Listing {
        std::unordered_map<std::string, std::string> byUpperName;  // first match in sorted order
        std::unordered_map<std::string, bool> exact;
    };
    const Listing& ListFolder(const std::string& hostFolder);
    void Forget(const std::string& hostPath);
    std::string HostOrThrow(std::string_view path);

    std::map<char, std::string> drives_;
    std::unordered_map<std::string, Listing> listings_;
};

}  // namespace quobel
