// The in-memory folder tree with numbered, faultable steps (see MemoryDirectoryOps.h).
#include "platform/MemoryDirectoryOps.h"

#include <cerrno>
#include <cstring>

namespace quobel {

// One node type serves both files and folders: folder picks which fields matter, mode is what
// Mode() reports for a folder, and data holds a file's bytes. Children are kept in a std::map, so
// walks go in name order. Nodes are shared, so an open MemoryFolder or MemoryNewFile keeps its
// node alive even after it is unlinked from the tree.
struct MemoryDirectoryOps::Node {
    bool folder = false;
    FolderMode mode;
    std::string data;
    std::map<std::string, std::shared_ptr<Node>> children;
};

namespace {

using Node = MemoryDirectoryOps::Node;

// Builds the FolderError that stands for a host failure, with the message "what: " followed by the
// text std::strerror gives for err.
FolderError Failure(const std::string& what, int err) {
    return FolderError(err, what + ": " + std::strerror(err));
}

// Empty pieces are dropped, so "/a//b/" and "a/b" both give {"a", "b"}, and "" or "/" give no
// parts at all.
std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    size_t at = 0;
    while (at < path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        if (end > at) parts.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

// The folder above path and the last name, or nothing when that folder is missing.
std::pair<std::shared_ptr<Node>, std::string> Parent(const MemoryDirectoryOps& ops,
                                                     const std::string& path) {
    // Rebuilds the parent path from the remaining parts: "/x/y.htm" gives "/x/" and "y.htm", and
    // "/y.htm" gives "/" (the root). An empty path has no last name, so it yields null.
    std::vector<std::string> parts = Split(path);
    if (parts.empty()) return {nullptr, ""};
    std::string name = parts.back();
    parts.pop_back();
    std::string above = "/";
    for (const std::string& p : parts) above += p + "/";
    return {ops.Find(above), name};
}

// Writes land straight in a node that CreateFile has already linked into its folder. A failing
// Write therefore leaves the bytes written so far visible in the tree.
class MemoryNewFile : public NewFile {
  public:
    MemoryNewFile(MemoryDirectoryOps& ops, std::shared_ptr<Node> node, std::string name)
        : ops_(ops), node_(std::move(node)), name_(std::move(name)) {}
    void Write(std::string_view bytes) override {
        // The step is counted before the append, so a Write set to fail adds none of its bytes.
        ops_.Step("Write " + name_);
        node_->data += bytes;
    }
    void Close() override { ops_.Step("Close " + name_); }

  private:
    MemoryDirectoryOps& ops_;
    std::shared_ptr<Node> node_;
    std::string name_;
};

class MemoryFolder : public OpenFolder {
  public:
    MemoryFolder(MemoryDirectoryOps& ops, std::shared_ptr<Node> node, std::string path)
        : ops_(ops), node_(std::move(node)), path_(std::move(path)) {}
    const std::string& Path() const override { return path_; }
    FolderMode Mode() override { return node_->mode; }
    NameKind Kind(const std::string& name) override {
        auto it = node_->children.find(name);
        if (it == node_->children.end()) return NameKind::Missing;
        return it->second->folder ? NameKind::Folder : NameKind::Other;
    }
    std::unique_ptr<NewFile> CreateFile(const std::string& name) override {
        // The step comes before the existence check, so a BeforeStep action that plants name makes
        // this create fail with EEXIST.
        ops_.Step("Create " + name);
        if (node_->children.count(name)) throw Failure("Creating " + name, EEXIST);
        auto file = std::make_shared<Node>();
        node_->children[name] = file;
        return std::make_unique<MemoryNewFile>(ops_, file, name);
    }
    void Move(const std::string& name, OpenFolder& to, const std::string& toName) override {
        ops_.Step("Move " + name);
        // A reference dynamic_cast throws std::bad_cast when to is not a MemoryFolder, so moves
        // only work between folders of this same tree.
        auto& target = dynamic_cast<MemoryFolder&>(to);
        auto it = node_->children.find(name);
        if (it == node_->children.end()) throw Failure("Moving " + name, ENOENT);
        // An existing toName is never replaced. Moving a name onto itself in the same folder also
        // fails here.
        if (target.node_->children.count(toName))
            throw Failure("Moving " + name + " into " + target.Path(), EEXIST);
        // The pointer is copied before erase because erasing invalidates it, and this copy is what
        // keeps the node alive until it is relinked.
        std::shared_ptr<Node> moved = it->second;
        node_->children.erase(it);
        target.node_->children[toName] = moved;
    }
    void RemoveFile(const std::string& name) override {
        ops_.Step("RemoveFile " + name);
        auto it = node_->children.find(name);
        // A folder under this name counts as missing for a file removal.
        if (it == node_->children.end() || it->second->folder)
            throw Failure("Removing " + name, ENOENT);
        node_->children.erase(it);
    }
    void RemoveFolder(const std::string& name) override {
        ops_.Step("RemoveFolder " + name);
        auto it = node_->children.find(name);
        if (it == node_->children.end() || !it->second->folder)
            throw Failure("Removing " + name, ENOENT);
        if (!it->second->children.empty()) throw Failure("Removing " + name, ENOTEMPTY);
        node_->children.erase(it);
    }
    std::unique_ptr<OpenFolder> MakeWorkFolder(std::string_view prefix,
                                               std::string& nameOut) override {
        ops_.Step("MakeWorkFolder " + path_);
        std::string name;
        // Tries prefix1, prefix2, and so on, taking the first unused name. With prefix "w" and
        // "w1" present, the new folder is "w2".
        for (int n = 1;; ++n) {
            name = std::string(prefix) + std::to_string(n);
            if (!node_->children.count(name)) break;
        }
        auto folder = std::make_shared<Node>();
        folder->folder = true;
        node_->children[name] = folder;
        nameOut = name;
        return std::make_unique<MemoryFolder>(ops_, folder, path_ + "/" + name);
    }

  private:
    MemoryDirectoryOps& ops_;
    std::shared_ptr<Node> node_;
    std::string path_;
};

}  // namespace

MemoryDirectoryOps::MemoryDirectoryOps() : root_(std::make_shared<Node>()) {
    // The root must be a folder, or Find would stop at the first part.
    root_->folder = true;
}

MemoryDirectoryOps::~MemoryDirectoryOps() = default;

// Walks from the root whether or not path starts with "/". An empty path yields the root, and
// passing through a file yields null.
std::shared_ptr<Node> MemoryDirectoryOps::Find(const std::string& path) const {
    std::shared_ptr<Node> node = root_;
    for (const std::string& part : Split(path)) {
        if (!node->folder) return nullptr;
        auto it = node->children.find(part);
        if (it == node->children.end()) return nullptr;
        node = it->second;
    }
    return node;
}

void MemoryDirectoryOps::AddFolder(const std::string& path, FolderMode mode) {
    std::shared_ptr<Node> node = root_;
    for (const std::string& part : Split(path)) {
        // operator[] inserts an empty slot for a missing part, which is then filled with a new
        // folder. Folders above the last one keep the default mode, and only the final folder gets
        // mode.
        auto& child = node->children[part];
        if (!child) {
            child = std::make_shared<Node>();
            child->folder = true;
        }
        node = child;
    }
    node->mode = mode;
}

void MemoryDirectoryOps::AddFile(const std::string& path, const std::string& data) {
    auto [parent, name] = Parent(*this, path);
    // Creates the missing folders above the file first. For "/a/b/c.htm" that is "/a/b", built
    // with a leading slash to match Find.
    if (!parent) {
        std::vector<std::string> parts = Split(path);
        parts.pop_back();
        std::string above;
        for (const std::string& p : parts) above += "/" + p;
        AddFolder(above);
        parent = Find(above);
    }
    auto file = std::make_shared<Node>();
    file->data = data;
    // Any entry already under name, file or folder, is replaced.
    parent->children[name] = file;
}

std::map<std::string, std::string> MemoryDirectoryOps::Tree(const std::string& folder) const {
    std::map<std::string, std::string> out;
    // A std::function is used so the lambda can call itself. Paths gain a "/" per level: folder
    // "a" holding file "b" gives {"a/": "", "a/b": bytes}.
    std::function<void(const Node&, const std::string&)> walk = [&](const Node& n,
                                                                    const std::string& at) {
        for (const auto& [name, child] : n.children) {
            if (child->folder) {
                out[at + name + "/"] = "";
                walk(*child, at + name + "/");
            } else {
                out[at + name] = child->data;
            }
        }
    };
    // A missing folder, or a path that names a file, gives an empty map.
    if (auto node = Find(folder); node && node->folder) walk(*node, "");
    return out;
}

void MemoryDirectoryOps::FailStep(size_t n, int code) {
    // Setting the same step again keeps only the last code.
    failures_[n] = code;
}

void MemoryDirectoryOps::BeforeStep(size_t n, std::function<void()> act) {
    actions_[n] = std::move(act);
}

void MemoryDirectoryOps::Step(const std::string& what) {
    // The name is recorded before any action or failure, so a failing step still counts. Since n
    // is the size after the push, numbering starts at 1.
    steps_.push_back(what);
    const size_t n = steps_.size();
    // The action runs before the failure check, so on a step that is also set to fail, what the
    // action changes stays in place.
    if (auto act = actions_.find(n); act != actions_.end()) act->second();
    if (auto fail = failures_.find(n); fail != failures_.end())
        throw Failure(what + " (step " + std::to_string(n) + ")", fail->second);
}

// Looking up a name is not a step and cannot be made to fail.
NameKind MemoryDirectoryOps::Kind(const std::string& path) {
    std::shared_ptr<Node> node = Find(path);
    if (!node) return NameKind::Missing;
    return node->folder ? NameKind::Folder : NameKind::Other;
}

std::unique_ptr<OpenFolder> MemoryDirectoryOps::Open(const std::string& path) {
    // The step runs before the lookup, so an action on it can plant or remove the folder about to
    // be opened.
    Step("Open " + path);
    std::shared_ptr<Node> node = Find(path);
    if (!node) throw Failure(path, ENOENT);
    if (!node->folder) throw Failure(path, ENOTDIR);
    return std::make_unique<MemoryFolder>(*this, node, path);
}

void MemoryDirectoryOps::MakeFolder(const std::string& path) {
    Step("MakeFolder " + path);
    auto [parent, name] = Parent(*this, path);
    // Only the last level is created; a missing parent gives ENOENT, while AddFolder would create
    // it.
    if (!parent || !parent->folder) throw Failure("Creating " + path, ENOENT);
    if (parent->children.count(name)) throw Failure("Creating " + path, EEXIST);
    auto folder = std::make_shared<Node>();
    folder->folder = true;
    parent->children[name] = folder;
}

void MemoryDirectoryOps::RemoveFolder(const std::string& path) {
    Step("RemoveFolder " + path);
    auto [parent, name] = Parent(*this, path);
    // "/" has no parent, so the root itself can never be removed and gives ENOENT.
    if (!parent) throw Failure("Removing " + path, ENOENT);
    auto it = parent->children.find(name);
    if (it == parent->children.end() || !it->second->folder)
        throw Failure("Removing " + path, ENOENT);
    if (!it->second->children.empty()) throw Failure("Removing " + path, ENOTEMPTY);
    parent->children.erase(it);
}

}  // namespace quobel
