// Look-ups answered from folder listings made once; everything else handed to the inner
// file system with the names spelt as found.
#include "platform/CachingFileSystem.h"

#include <mutex>

#include "platform/Paths.h"
#include "platform/Strings.h"

namespace quobel {

namespace {

std::string Join(std::string_view folder, std::string_view name) {
    std::string path;
    path.reserve(folder.size() + name.size() + 1);
    path = folder;
    if (path.empty() || path.back() != '\\') path += '\\';
    path += name;
    return path;
}

}  // namespace

bool CachingFileSystem::Listing::Add(const std::string& name, Kind kind) {
    auto [it, made] = byUpper.try_emplace(UpperAscii(name), Form{name, kind, 1});
    if (made) return false;
    Form& form = it->second;
    if (form.name == name) {
        form.kind = kind;
        return false;
    }
    if (auto o = others.find(name); o != others.end()) {
        o->second = kind;
        return false;
    }
    ++form.spellings;
    if (name < form.name) {
        others.emplace(form.name, form.kind);
        form.name = name;
        form.kind = kind;
    } else {
        others.emplace(name, kind);
    }
    return true;
}

bool CachingFileSystem::Listing::Remove(const std::string& name) {
    const std::string upper = UpperAscii(name);
    auto it = byUpper.find(upper);
    if (it == byUpper.end()) return false;
    Form& form = it->second;
    if (form.name != name) {
        if (others.erase(name) == 0) return false;
        --form.spellings;
        return true;
    }
    if (form.spellings == 1) {
        const bool file = form.kind == Kind::File;
        byUpper.erase(it);
        return !file;
    }
    // The next of the same form in sorted order takes its place.
    auto next = others.end();
    for (auto o = others.begin(); o != others.end(); ++o)
        if (UpperAscii(o->first) == upper && (next == others.end() || o->first < next->first))
            next = o;
    form.name = next->first;
    form.kind = next->second;
    --form.spellings;
    others.erase(next);
    return true;
}

std::string CachingFileSystem::Found::Path() const {
    return Join(folder, name);
}

std::string CachingFileSystem::Pass(const Found& f, std::string_view asked) {
    return f.state == Found::State::Listed ? f.Path() : std::string(asked);
}

// The entry of a name in its folder's listing, the folder listed on first use. A listing
// made while this object changed something is made again, as it may not show the change.
CachingFileSystem::Lookup CachingFileSystem::FindIn(const std::string& folder,
                                                    std::string_view name) {
    for (;;) {
        uint64_t seen = 0;
        {
            std::shared_lock lock(mutex_);
            auto it = listings_.find(folder);
            if (it != listings_.end()) {
                const Listing& l = it->second;
                Lookup r;
                if (!l.listed) {
                    r.state = Lookup::State::Unlisted;
                    return r;
                }
                auto form = l.byUpper.find(UpperAscii(name));
                if (form == l.byUpper.end()) return r;
                r.state = Lookup::State::Found;
                r.unique = form->second.spellings == 1;
                if (!r.unique && form->second.name != name) {
                    if (auto o = l.others.find(std::string(name)); o != l.others.end()) {
                        r.name = o->first;
                        r.kind = o->second;
                        return r;
                    }
                }
                r.name = form->second.name;
                r.kind = form->second.kind;
                return r;
            }
            seen = changes_;
        }
        Listing listing;
        if (auto entries = inner_.ListFolder(folder)) {
            listing.listed = true;
            listing.byUpper.reserve(entries->size());
            for (FolderEntry& e : *entries) listing.Add(e.name, e.kind);
        }
        std::unique_lock lock(mutex_);
        if (changes_ == seen) listings_.try_emplace(folder, std::move(listing));
    }
}

// Name by name from the drive's root; a name that is a link is asked whether it leads to a
// folder.
CachingFileSystem::Folder CachingFileSystem::WalkFolder(std::string_view folder) {
    Folder f;
    std::string spelt = UpperAscii(folder.substr(0, 2)) + "\\";
    size_t i = 3;
    while (i < folder.size()) {
        size_t j = folder.find('\\', i);
        if (j == std::string_view::npos) j = folder.size();
        const std::string_view name = folder.substr(i, j - i);
        i = j + 1;
        if (name.empty()) continue;
        const Lookup l = FindIn(spelt, name);
        if (l.state == Lookup::State::Unlisted) {
            f.state = Folder::State::Unlisted;
            return f;
        }
        f.unique = f.unique && l.unique;
        if (l.state == Lookup::State::Absent || l.kind == Kind::File) return f;
        spelt = Join(spelt, l.name);
        if (l.kind == Kind::Other && !inner_.DirectoryExists(spelt)) return f;
    }
    f.state = Folder::State::Found;
    f.spelt = std::move(spelt);
    return f;
}

// A folder of one spelling per name leads to the same place however it is written, and is
// remembered by its upper-case form: the files of a known folder cost one look-up each.
CachingFileSystem::Folder CachingFileSystem::ResolveFolder(std::string_view folder) {
    std::string key = UpperAscii(folder);
    uint64_t seen = 0;
    {
        std::shared_lock lock(mutex_);
        auto it = folders_.find(key);
        if (it != folders_.end()) return it->second;
        seen = changes_;
    }
    Folder f = WalkFolder(folder);
    if (f.unique) {
        std::unique_lock lock(mutex_);
        if (changes_ == seen) folders_.try_emplace(std::move(key), f);
    }
    return f;
}

CachingFileSystem::Found CachingFileSystem::Look(std::string_view path) {
    Found f;
    if (!IsRootedPath(path)) return f;
    // A rooted path without a drive is on Z:, as the current folder always is.
    std::string full = FullPath(path, "Z:\\");
    if (ExtractFileDrive(full).size() != 2) return f;
    while (full.size() > 3 && full.back() == '\\') full.pop_back();
    if (full.size() <= 3) return f;  // the root of a drive
    const size_t sep = full.rfind('\\');
    const std::string_view name = std::string_view(full).substr(sep + 1);
    const Folder folder = ResolveFolder(std::string_view(full).substr(0, sep));
    if (folder.state == Folder::State::Unlisted) return f;
    f.state = Found::State::Missing;
    if (folder.state == Folder::State::Missing) return f;
    const Lookup l = FindIn(folder.spelt, name);
    if (l.state == Lookup::State::Unlisted) {
        f.state = Found::State::Unknown;
        return f;
    }
    f.folder = folder.spelt;
    if (l.state == Lookup::State::Absent) {
        f.state = Found::State::Absent;
        f.name = name;
        return f;
    }
    f.state = Found::State::Listed;
    f.name = l.name;
    f.kind = l.kind;
    return f;
}

void CachingFileSystem::ForgetLocked() {
    listings_.clear();
    folders_.clear();
    realFolders_.clear();
    ++changes_;
}

void CachingFileSystem::NoteWritten(const Found& target) {
    std::unique_lock lock(mutex_);
    ++changes_;
    switch (target.state) {
        case Found::State::Unknown:
            return;
        case Found::State::Missing:
            // Its folder was made behind this object's back: nothing cached can be trusted.
            ForgetLocked();
            return;
        case Found::State::Absent:
        case Found::State::Listed: {
            auto it = listings_.find(target.folder);
            if (it == listings_.end()) return;
            // A name already there keeps its kind: writing to a link leaves the link.
            const Kind kind = target.state == Found::State::Listed ? target.kind : Kind::File;
            if (it->second.Add(target.name, kind)) {
                folders_.clear();
                realFolders_.clear();
            }
            return;
        }
    }
}

void CachingFileSystem::NoteRemoved(const Found& gone) {
    std::unique_lock lock(mutex_);
    ++changes_;
    if (gone.state != Found::State::Listed) {
        // Something this object did not know of was removed or renamed.
        if (gone.state != Found::State::Unknown) ForgetLocked();
        return;
    }
    auto it = listings_.find(gone.folder);
    if (it == listings_.end()) return;
    if (it->second.Remove(gone.name)) {
        folders_.clear();
        realFolders_.clear();
    }
}

bool CachingFileSystem::FileExists(std::string_view path) {
    if (HasWildcard(path)) return false;
    const Found f = Look(path);
    switch (f.state) {
        case Found::State::Unknown:
            return inner_.FileExists(path);
        case Found::State::Listed:
            return f.kind == Kind::File || (f.kind == Kind::Other && inner_.FileExists(f.Path()));
        default:
            return false;
    }
}

bool CachingFileSystem::DirectoryExists(std::string_view path) {
    const Found f = Look(path);
    switch (f.state) {
        case Found::State::Unknown:
            return inner_.DirectoryExists(path);
        case Found::State::Listed:
            return f.kind == Kind::Folder ||
                   (f.kind == Kind::Other && inner_.DirectoryExists(f.Path()));
        default:
            return false;
    }
}

// What is missing is still handed on as asked: the inner one fails with its own message.
std::string CachingFileSystem::ReadFile(std::string_view path) {
    return inner_.ReadFile(Pass(Look(path), path));
}

uint64_t CachingFileSystem::FileSize(std::string_view path) {
    return inner_.FileSize(Pass(Look(path), path));
}

std::string CachingFileSystem::ReadRange(std::string_view path, uint64_t offset, size_t n) {
    return inner_.ReadRange(Pass(Look(path), path), offset, n);
}

std::unique_ptr<OutputStream> CachingFileSystem::CreateFile(std::string_view path) {
    const Found f = Look(path);
    auto out = inner_.CreateFile(path);
    NoteWritten(f);
    return out;
}

std::unique_ptr<OutputStream> CachingFileSystem::OpenForAppend(std::string_view path) {
    return inner_.OpenForAppend(path);
}

std::string CachingFileSystem::CreateTempFileBeside(std::string_view target) {
    const Found f = Look(target);
    std::string temp = inner_.CreateTempFileBeside(target);
    std::unique_lock lock(mutex_);
    ++changes_;
    if (f.state == Found::State::Missing)
        ForgetLocked();
    else if (!f.folder.empty())
        listings_.erase(f.folder);
    return temp;
}

void CachingFileSystem::CopyFile(std::string_view from, std::string_view to) {
    const Found target = Look(to);
    inner_.CopyFile(Pass(Look(from), from), to);
    NoteWritten(target);
}

void CachingFileSystem::MakeExecutable(std::string_view path) {
    inner_.MakeExecutable(path);
}

void CachingFileSystem::Rename(std::string_view from, std::string_view to) {
    const Found source = Look(from);
    Found target = Look(to);
    inner_.Rename(from, to);
    if (source.state == Found::State::Listed && source.kind != Kind::File) {
        // A folder or a link moved: where paths lead may have changed anywhere below.
        std::unique_lock lock(mutex_);
        ForgetLocked();
        return;
    }
    NoteRemoved(source);
    // The name now holds the file itself, no longer what it held before.
    target.kind = Kind::File;
    NoteWritten(target);
}

bool CachingFileSystem::DeleteFile(std::string_view path) {
    const Found f = Look(path);
    const bool deleted = inner_.DeleteFile(path);
    if (deleted && f.state == Found::State::Listed) NoteRemoved(f);
    return deleted;
}

bool CachingFileSystem::SameFile(std::string_view a, std::string_view b) {
    const Found fa = Look(a), fb = Look(b);
    auto missing = [](const Found& f) {
        return f.state == Found::State::Missing || f.state == Found::State::Absent;
    };
    if (missing(fa) || missing(fb)) return false;
    return inner_.SameFile(Pass(fa, a), Pass(fb, b));
}

std::optional<FileSystem::FolderId> CachingFileSystem::FolderIdentity(std::string_view folder) {
    const Found f = Look(folder);
    if (f.state == Found::State::Unknown) return inner_.FolderIdentity(folder);
    if (f.state != Found::State::Listed || f.kind == Kind::File) return std::nullopt;
    return inner_.FolderIdentity(f.Path());
}

std::optional<std::string> CachingFileSystem::RealLocation(std::string_view path) {
    const Found f = Look(path);
    if (f.state == Found::State::Unknown) return inner_.RealLocation(path);
    if (f.state != Found::State::Listed) return std::nullopt;
    if (f.kind == Kind::Other) return inner_.RealLocation(f.Path());
    std::optional<std::string> real;
    bool known = false;
    uint64_t seen = 0;
    {
        std::shared_lock lock(mutex_);
        if (auto it = realFolders_.find(f.folder); it != realFolders_.end()) {
            real = it->second;
            known = true;
        }
        seen = changes_;
    }
    if (!known) {
        real = inner_.RealLocation(f.folder);
        std::unique_lock lock(mutex_);
        if (changes_ == seen) realFolders_.try_emplace(f.folder, real);
    }
    if (!real) return std::nullopt;
    return (*real == "/" ? std::string() : *real) + "/" + f.name;
}

// The inner one is asked with every name spelt as found, which it answers at once; where it
// has no other name for a path than the path itself, the path is shown as it was asked.
std::string CachingFileSystem::DisplayPath(std::string_view path) {
    if (!IsRootedPath(path)) return std::string(path);
    const std::string spelt = Pass(Look(path), path);
    std::string shown = inner_.DisplayPath(spelt);
    return shown == spelt ? std::string(path) : shown;
}

std::optional<std::vector<FileSystem::FolderEntry>> CachingFileSystem::ListFolder(
    std::string_view folder) {
    const Found f = Look(folder);
    if (f.state == Found::State::Unknown) return inner_.ListFolder(folder);
    if (f.state != Found::State::Listed || f.kind == Kind::File) return std::nullopt;
    const std::string spelt = f.Path();
    // Listed here on first use, like any folder a look-up goes through.
    if (FindIn(spelt, "").state == Lookup::State::Unlisted) return inner_.ListFolder(spelt);
    std::shared_lock lock(mutex_);
    auto it = listings_.find(spelt);
    if (it == listings_.end()) {
        // Listed afresh by a change made meanwhile.
        lock.unlock();
        return inner_.ListFolder(spelt);
    }
    std::vector<FolderEntry> entries;
    entries.reserve(it->second.byUpper.size() + it->second.others.size());
    for (const auto& [upper, form] : it->second.byUpper)
        entries.push_back(FolderEntry{form.name, form.kind});
    for (const auto& [name, kind] : it->second.others) entries.push_back(FolderEntry{name, kind});
    return entries;
}

}  // namespace quobel
