// The in-memory file tree the tests build and break.
#include "platform/MemoryFileSystem.h"

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Strings.h"

namespace quobel {

namespace {

// Writes go straight into the shared node, so the file system sees them at once and nothing needs
// to be flushed. The Fault object is shared by the file system and every stream it hands out, so
// FailWritesAfter also reaches streams that are already open.
class MemoryOutput : public OutputStream {
  public:
    MemoryOutput(std::shared_ptr<MemoryFileSystem::Node> node,
                 std::shared_ptr<MemoryFileSystem::Fault> fault)
        : node_(std::move(node)), fault_(std::move(fault)) {}
    uint64_t Size() override { return node_->data.size(); }
    void Append(std::string_view bytes) override { WriteAt(node_->data.size(), bytes); }
    // A write past the end first grows the data with '\0' bytes and then overwrites. For example,
    // with 3 bytes of data, WriteAt(5, "ab") resizes to 7 bytes, and bytes 3 and 4 become '\0'.
    void WriteAt(uint64_t position, std::string_view bytes) override {
        if (closed_) throw IoError(kOtherErrorBase + 9, "The file is closed: " + node_->path);
        // While a fault code is set, each write spends its length from the shared budget. A write
        // that does not fit throws before any of its bytes land and leaves the budget as it was.
        // With a budget of 10, writes of 6 and then 4 pass, and the next write of 1 byte fails.
        if (fault_->code != 0) {
            if (bytes.size() > fault_->budget)
                throw IoError(fault_->code, "Simulated write failure");
            fault_->budget -= bytes.size();
        }
        if (node_->data.size() < position + bytes.size())
            node_->data.resize(position + bytes.size());
        node_->data.replace(position, bytes.size(), bytes);
    }
    void Close() override { closed_ = true; }

  private:
    std::shared_ptr<MemoryFileSystem::Node> node_;
    std::shared_ptr<MemoryFileSystem::Fault> fault_;
    bool closed_ = false;
};

}  // namespace

// The root of drive Z: exists from the start, since every relative path is resolved against it.
MemoryFileSystem::MemoryFileSystem() {
    AddFolder("Z:\\");
}

// Both "z:\a\b\" and "Z:\A\B" map to the key "Z:\A\B". The size test keeps the backslash of a
// drive root such as "Z:\", which is 3 characters long.
std::string MemoryFileSystem::Key(std::string_view path) const {
    std::string full = UpperAscii(FullPath(path, "Z:\\"));
    if (full.size() > 3 && full.back() == '\\') full.pop_back();
    return full;
}

std::shared_ptr<MemoryFileSystem::Node> MemoryFileSystem::Find(std::string_view path) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = nodes_.find(Key(path));
    return it == nodes_.end() ? nullptr : it->second;
}

// For a known node, the spelling stored at creation is used, so "z:\SRC\A.TXT" of a file created
// as "Z:\Src\a.txt" shows as "/Src/a.txt". Dropping the two drive characters leaves the leading
// backslash, which becomes "/".
std::string MemoryFileSystem::DisplayPath(std::string_view path) {
    if (!IsRootedPath(path)) return std::string(path);
    auto node = Find(path);
    std::string full = node ? node->path : FullPath(path, "Z:\\");
    if (UpperAscii(ExtractFileDrive(full)) != "Z:") return std::string(path);
    std::string host = full.substr(2);
    for (char& c : host)
        if (c == '\\') c = '/';
    return host;
}

// Walks from the drive root down and adds each missing folder, so "Z:\a\b" adds "Z:\", "Z:\a" and
// "Z:\a\b". A node that already exists, even a file, is left with its spelling and kind.
void MemoryFileSystem::AddFolder(std::string_view path) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::string full = FullPath(path, "Z:\\");
    std::string drive = ExtractFileDrive(full);
    std::string cur = drive + "\\";
    auto add = [&](const std::string& p) {
        auto& n = nodes_[Key(p)];
        if (!n) n = std::make_shared<Node>(Node{p, true, {}});
    };
    add(cur);
    for (const std::string& part : Split(std::string_view(full).substr(drive.size()), '\\')) {
        if (part.empty()) continue;
        cur += (cur.back() == '\\' ? "" : "\\") + part;
        add(cur);
    }
}

void MemoryFileSystem::AddFile(std::string_view path, std::string_view data) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::string full = FullPath(path, "Z:\\");
    AddFolder(ExtractFilePath(full));
    // Unlike NewFile, this replaces any node with the same key, file or folder, and with it the
    // stored spelling.
    auto node = std::make_shared<Node>(Node{full, false, std::string(data)});
    nodes_[Key(full)] = node;
}

void MemoryFileSystem::SetReadOnly(std::string_view folder) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    readOnly_[Key(folder)] = true;
}

void MemoryFileSystem::SetUnreadable(std::string_view path) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    unreadable_[Key(path)] = true;
}

// The limit counts bytes from this call on, and code 0 makes WriteAt skip the budget entirely.
void MemoryFileSystem::FailWritesAfter(uint64_t limit, int code) {
    fault_->budget = limit;
    fault_->code = code;
}

bool MemoryFileSystem::FileExists(std::string_view path) {
    if (HasWildcard(path)) return false;
    auto n = Find(path);
    return n && !n->folder;
}

bool MemoryFileSystem::DirectoryExists(std::string_view path) {
    auto n = Find(path);
    return n && n->folder;
}

// A folder and a missing path both throw "No such file". The second ReadError argument is true
// only when nothing exists there. The unreadable mark is checked after existence, so a missing
// file never reports a permission error.
std::string MemoryFileSystem::ReadFile(std::string_view path) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto n = Find(path);
    if (!n || n->folder) throw ReadError("No such file: " + std::string(path), !n);
    if (unreadable_.count(Key(path))) throw ReadError("Permission denied: " + std::string(path));
    return n->data;
}

// The size comes from a full read, so an unreadable file throws here as well.
uint64_t MemoryFileSystem::FileSize(std::string_view path) {
    return MemoryFileSystem::ReadFile(path).size();
}

// An offset at or past the end gives an empty string, and substr clips n to what remains. For
// example, 10 bytes with offset 8 and n 5 give the last 2 bytes.
std::string MemoryFileSystem::ReadRange(std::string_view path, uint64_t offset, size_t n) {
    std::string data = MemoryFileSystem::ReadFile(path);
    return offset >= data.size() ? std::string() : data.substr(static_cast<size_t>(offset), n);
}

std::shared_ptr<MemoryFileSystem::Node> MemoryFileSystem::NewFile(std::string_view path) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::string full = FullPath(path, "Z:\\");
    auto parent = Find(ExtractFilePath(full));
    if (!parent || !parent->folder)
        throw IoError(kOtherErrorBase + 2, "No such folder: " + ExtractFilePath(full));
    // Only the direct parent is checked: SetReadOnly("Z:\a") blocks "Z:\a\x" but not "Z:\a\b\x".
    if (readOnly_.count(Key(ExtractFilePath(full))))
        throw IoError(kAccessDenied, "Permission denied: " + full);
    auto existing = Find(full);
    if (existing && existing->folder)
        throw IoError(kAccessDenied, "A folder has this name: " + full);
    // An existing file is returned with its contents and spelling intact, and callers decide
    // whether to empty it.
    if (existing) return existing;
    auto node = std::make_shared<Node>(Node{full, false, {}});
    nodes_[Key(full)] = node;
    return node;
}

std::unique_ptr<OutputStream> MemoryFileSystem::CreateFile(std::string_view path) {
    auto node = NewFile(path);
    // The node keeps its identity, so streams already open on it and SameFile still see this file.
    node->data.clear();
    return std::make_unique<MemoryOutput>(node, fault_);
}

std::unique_ptr<OutputStream> MemoryFileSystem::OpenForAppend(std::string_view path) {
    auto node = Find(path);
    // Only an existing file is accepted. It is not emptied, and Append continues at its end.
    if (!node || node->folder)
        throw IoError(kOtherErrorBase + 2, "No such file: " + std::string(path));
    return std::make_unique<MemoryOutput>(node, fault_);
}

std::string MemoryFileSystem::CreateTempFileBeside(std::string_view target) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::string full = FullPath(target, "Z:\\");
    std::string temp;
    // Tries ".<name>.quobel-<n>" beside the target and skips numbers already taken, so
    // "Z:\out\a.bin" first gives "Z:\out\.a.bin.quobel-1". NewFile then applies the folder and
    // read-only checks and creates the file empty.
    do {
        temp = ExtractFilePath(full) + "." + ExtractFileName(full) + ".quobel-" +
               std::to_string(++tempCounter_);
    } while (Find(temp));
    NewFile(temp);
    return temp;
}

void MemoryFileSystem::CopyFile(std::string_view from, std::string_view to) {
    // The source is read whole before the target is emptied, so copying a file onto itself leaves
    // it unchanged. The single Append makes the fault budget pass or fail the whole copy.
    std::string data = ReadFile(from);
    auto out = CreateFile(to);
    out->Append(data);
    out->Close();
}

void MemoryFileSystem::Rename(std::string_view from, std::string_view to) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto src = Find(from);
    if (!src || src->folder)
        throw IoError(kOtherErrorBase + 2, "No such file: " + std::string(from));
    // The target goes through NewFile's checks before the source key is erased. An existing target
    // keeps its node and spelling and only receives the data.
    auto dst = NewFile(to);
    dst->data = std::move(src->data);
    nodes_.erase(Key(from));
}

bool MemoryFileSystem::DeleteFile(std::string_view path) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto n = Find(path);
    // Folders are never deleted here; a missing path or a folder gives false.
    if (!n || n->folder) return false;
    nodes_.erase(Key(path));
    return true;
}

bool MemoryFileSystem::SameFile(std::string_view a, std::string_view b) {
    auto na = Find(a);
    // Paths that differ only in case or spelling reach the same node and so match, while folders
    // never do.
    return na && !na->folder && na == Find(b);
}

std::optional<std::vector<FileSystem::FolderEntry>> MemoryFileSystem::ListFolder(
    std::string_view folder) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const std::string key = Key(folder);
    auto it = nodes_.find(key);
    if (it == nodes_.end() || !it->second->folder) return std::nullopt;
    // The names below a folder follow it in the map, its own names among those of its
    // subfolders.
    const std::string prefix = key.back() == '\\' ? key : key + '\\';
    std::vector<FolderEntry> entries;
    // upper_bound skips the folder itself only when its key already ends in "\", which happens
    // just for the drive root. Keys sharing the prefix sit together in the map, so the loop stops
    // at the first one that lacks it.
    for (auto n = nodes_.upper_bound(prefix);
         n != nodes_.end() && n->first.compare(0, prefix.size(), prefix) == 0; ++n) {
        // A further backslash marks a deeper name. Under "Z:\A\", the key "Z:\A\B\C" is skipped
        // while "Z:\A\B" is listed.
        if (n->first.find('\\', prefix.size()) != std::string::npos) continue;
        entries.push_back(
            FolderEntry{ExtractFileName(n->second->path),
                        n->second->folder ? FolderEntry::Kind::Folder : FolderEntry::Kind::File});
    }
    return entries;
}

std::map<std::string, std::string> MemoryFileSystem::Files() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::map<std::string, std::string> out;
    // Folders are left out, and each file is listed under the spelling it was created with.
    for (const auto& [key, node] : nodes_)
        if (!node->folder) out[node->path] = node->data;
    return out;
}

}  // namespace quobel
