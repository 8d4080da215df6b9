// An in-memory file tree with the host's contract, for tests: names compare without case,
// folders must exist before files are created in them, and writes can be made to fail
// with a chosen error code to show how the build handles a full or locked disk.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/FileSystem.h"

namespace quobel {

class MemoryFileSystem : public FileSystem {
  public:
    MemoryFileSystem();

    void AddFolder(std::string_view path);
    // Adds a file, creating its folders.
    void AddFile(std::string_view path, std::string_view data);
    // Every write after limit more bytes fails with code (0 turns the fault off).
    void FailWritesAfter(uint64_t limit, int code);
    // Creating files in this folder fails as access denied.
    void SetReadOnly(std::string_view folder);
    // Reading this file fails as access denied.
    void SetUnreadable(std::string_view path);

    bool FileExists(std::string_view path) override;
    bool DirectoryExists(std::string_view path) override;
    std::string ReadFile(std::string_view path) override;
    uint64_t FileSize(std::string_view path) override;
    std::string ReadRange(std::string_view path, uint64_t offset, size_t n) override;
    std::unique_ptr<OutputStream> CreateFile(std::string_view path) override;
    std::unique_ptr<OutputStream> OpenForAppend(std::string_view path) override;
    std::string CreateTempFileBeside(std::string_view target) override;
    void CopyFile(std::string_view from, std::string_view to) override;
    void Rename(std::string_view from, std::string_view to) override;
    bool DeleteFile(std::string_view path) override;
    bool SameFile(std::string_view a, std::string_view b) override;
    // Every name as first created; a file or a folder, there are no links here.
    std::optional<std::vector<FolderEntry>> ListFolder(std::string_view folder) override;
    // Drive Z: as the root "/", with the spelling of the file as first created; paths on
    // other drives unchanged.
    std::string DisplayPath(std::string_view path) override;

    // Full paths of all files, for tests.
    std::map<std::string, std::string> Files() const;

    struct Node {
        std::string path;  // as first created
        bool folder = false;
        std::string data;
    };
    struct Fault {
        uint64_t budget = 0;
        int code = 0;
    };

  private:
    std::string Key(std::string_view path) const;
    std::shared_ptr<Node> Find(std::string_view path) const;
    std::shared_ptr<Node> NewFile(std::string_view path);

    // Threads of a build read files at once while one writes the output.
    mutable std::recursive_mutex mutex_;
    std::map<std::string, std::shared_ptr<Node>> nodes_;
    std::shared_ptr<Fault> fault_ = std::make_shared<Fault>();
    int tempCounter_ = 0;
    std::map<std::string, bool> readOnly_;
    std::map<std::string, bool> unreadable_;
};

}  // namespace quobel
