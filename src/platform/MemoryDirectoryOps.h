// An in-memory folder tree behind DirectoryOps, for tests: every operation that changes the
// tree (and opening a folder) is a numbered step that can be made to fail with an error code,
// or be preceded by an action (another process planting a name), so that each failure of an
// extraction can be shown to leave the target complete or as it was. No links; the root "/".
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/DirectoryOps.h"

namespace quobel {

class MemoryDirectoryOps : public DirectoryOps {
  public:
    MemoryDirectoryOps();
    ~MemoryDirectoryOps() override;

    // Adds a folder or a file with the folders above it (not counted as steps).
    void AddFolder(const std::string& path, FolderMode mode = {});
    void AddFile(const std::string& path, const std::string& data);
    // Every folder and file below folder, by path relative to it: folders end in "/", files
    // map to their bytes.
    std::map<std::string, std::string> Tree(const std::string& folder) const;

    // The steps made so far, in order, each as "Kind name" ("Move 0002-A.HTM"), numbered
    // from 1 by their place here.
    const std::vector<std::string>& Steps() const { return steps_; }
    // Step n fails with code, changing nothing.
    void FailStep(size_t n, int code);
    // Runs act just before step n is made.
    void BeforeStep(size_t n, std::function<void()> act);

    NameKind Kind(const std::string& path) override;
    std::unique_ptr<OpenFolder> Open(const std::string& path) override;
    void MakeFolder(const std::string& path) override;
    void RemoveFolder(const std::string& path) override;

    struct Node;
    // Counts step what and throws when it is to fail.
    void Step(const std::string& what);
    std::shared_ptr<Node> Find(const std::string& path) const;

  private:
    std::shared_ptr<Node> root_;
    std::vector<std::string> steps_;
    std::map<size_t, int> failures_;
    std::map<size_t, std::function<void()>> actions_;
};

}  // namespace quobel
