// Writing a container's entries into a folder, confined to it (see Extract.h).
#include "cli/Extract.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/DirectoryOps.h"

namespace quobel {

namespace {

std::string ParentOf(const std::string& hostPath) {
    size_t p = hostPath.find_last_of('/');
    if (p == std::string::npos) return ".";
    if (p == 0) return "/";
    return hostPath.substr(0, p);
}

std::string LastName(const std::string& hostPath) {
    size_t p = hostPath.find_last_of('/');
    return p == std::string::npos ? hostPath : hostPath.substr(p + 1);
}

// The work folder of an extraction: ".quobel-extract-PID-XXXXXX" after its process.
constexpr std::string_view kWorkPrefix = ".quobel-extract-";

// In a folder that anyone may write to without the sticky bit, anyone may also rename or
// remove the extracted files and put others in their place: what the extraction promises
// could not hold there. A sticky folder (as /tmp) lets others only add names of their own,
// which the moves never replace. A group may write: its members are people the owner chose.
void RequireOwnFolder(OpenFolder& folder) {
    const FolderMode mode = folder.Mode();
    if (mode.othersMayWrite && !mode.sticky)
        throw std::runtime_error(folder.Path() +
                                 " can be changed by anyone (others may write to it and it is "
                                 "not sticky); nothing was written");
}

// One extraction: a work folder of its own, the files written into it, moved into the target
// only when all are written, and the undoing of all it did when anything fails.
class Extraction {
  public:
    Extraction(const EntrySource& source, std::string folder, std::function<bool()> cancelled,
               DirectoryOps& ops)
        : source_(source), folder_(std::move(folder)), cancelled_(std::move(cancelled)), ops_(ops) {
        while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
    }
    ~Extraction() { Undo(); }

    void Run() {
        try {
            Extract();
        } catch (const std::exception& e) {
            std::vector<std::string> left = Undo();
            if (left.empty()) throw;
            std::string text = e.what();
            text += "; these could not be removed again:";
            for (const std::string& l : left) text += " " + l;
            throw std::runtime_error(text);
        }
    }

  private:
    void Extract() {
        const NameKind kind = ops_.Kind(folder_);
        if (kind == NameKind::Other) throw std::runtime_error(folder_ + " is not a folder");
        const bool exists = kind == NameKind::Folder;
        if (!exists) CreateParents(ParentOf(folder_));
        // The work folder lies inside an existing target, else beside the new one, so that
        // its files can be renamed into place on the same file system.
        parent_ = ops_.Open(exists ? folder_ : ParentOf(folder_));
        RequireOwnFolder(*parent_);

        std::vector<std::string> names;
        names.reserve(source_.Count());
        for (size_t n = 1; n <= source_.Count(); ++n)
            names.push_back(ExtractedFileName(n, source_.Name(n)));
        if (exists)
            for (const std::string& name : names)
                if (parent_->Kind(name) != NameKind::Missing)
                    throw std::runtime_error(folder_ + "/" + name +
                                             " already exists; nothing was written");

        work_ = parent_->MakeWorkFolder(kWorkPrefix, workName_);
        for (size_t n = 1; n <= names.size(); ++n) WriteEntry(n, names[n - 1]);

        if (!exists) {
            // The new target appears whole, in one step.
            parent_->Move(workName_, *parent_, LastName(folder_));
            Done();
            return;
        }
        for (const std::string& name : names) {
            work_->Move(name, *parent_, name);
            moved_.push_back(name);
        }
        Done();
        // Empty by now; one that stays (the removal failed) is removed as left over by the
        // next extraction into this folder, as its process is gone by then.
        try {
            parent_->RemoveFolder(workName_);
        } catch (const std::exception&) {
        }
    }

    void CreateParents(const std::string& folder) {
        const NameKind kind = ops_.Kind(folder);
        if (kind == NameKind::Other) throw std::runtime_error(folder + " is not a folder");
        if (kind == NameKind::Folder) {
            RequireOwnFolder(*ops_.Open(folder));
            return;
        }
        if (folder == "/" || folder == ".") throw std::runtime_error(folder + " does not exist");
        CreateParents(ParentOf(folder));
        ops_.MakeFolder(folder);
        madeFolders_.push_back(folder);
    }

    void WriteEntry(size_t n, const std::string& name) {
        if (cancelled_ && cancelled_()) throw std::runtime_error("Cancelled");
        std::unique_ptr<NewFile> out = work_->CreateFile(name);
        created_.push_back(name);
        source_.Stream(n, [&](std::string_view chunk) {
            if (cancelled_ && cancelled_()) throw std::runtime_error("Cancelled");
            out->Write(chunk);
        });
        out->Close();
    }

    // Removes what this extraction made, and nothing else: the files it created (also those
    // already moved into the target), its work folder, the parent folders it created. A step
    // that fails does not stop the others; the names it left are returned.
    std::vector<std::string> Undo() {
        std::vector<std::string> left;
        auto attempt = [&](const std::string& what, const std::function<void()>& step) {
            try {
                step();
            } catch (const std::exception&) {
                left.push_back(what);
            }
        };
        for (const std::string& name : moved_)
            attempt(folder_ + "/" + name, [&] { parent_->RemoveFile(name); });
        if (work_) {
            const std::string workPath = work_->Path();
            for (const std::string& name : created_)
                if (std::find(moved_.begin(), moved_.end(), name) == moved_.end())
                    attempt(workPath + "/" + name, [&] { work_->RemoveFile(name); });
            work_.reset();
            attempt(workPath, [&] { parent_->RemoveFolder(workName_); });
        }
        for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it)
            attempt(*it, [&] { ops_.RemoveFolder(*it); });
        Done();
        parent_.reset();
        return left;
    }
    // The files are the user's now.
    void Done() {
        created_.clear();
        moved_.clear();
        madeFolders_.clear();
        work_.reset();
    }

    const EntrySource& source_;
    std::string folder_;
    std::function<bool()> cancelled_;
    DirectoryOps& ops_;
    // The existing target, or the folder the new target is made in; open until the
    // extraction is done or undone: the files moved into it are removed through it when a
    // later step fails.
    std::unique_ptr<OpenFolder> parent_;
    std::unique_ptr<OpenFolder> work_;
    std::string workName_;
    std::vector<std::string> created_, moved_, madeFolders_;
};

}  // namespace

std::string SafeEntryName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (unsigned char c : name) {
        const bool unsafe = c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7F;
        out += unsafe ? '_' : static_cast<char>(c);
    }
    if (out == "." || out == "..") out.assign(out.size(), '_');
    if (out.size() > kMaxSafeName) {
        const size_t keep = kMaxSafeName / 2 - 2;
        out = out.substr(0, keep) + "..." + out.substr(out.size() - keep);
    }
    return out;
}

std::string ExtractedFileName(size_t n, std::string_view name) {
    char number[32];
    std::snprintf(number, sizeof number, "%04zu-", n);
    return number + SafeEntryName(name);
}

void ExtractEntries(const EntrySource& source, const std::string& hostFolder,
                    const std::function<bool()>& cancelled) {
    ExtractEntries(source, hostFolder, cancelled, HostDirectories());
}

void ExtractEntries(const EntrySource& source, const std::string& hostFolder,
                    const std::function<bool()>& cancelled, DirectoryOps& ops) {
    Extraction(source, hostFolder, cancelled, ops).Run();
}

}  // namespace quobel
