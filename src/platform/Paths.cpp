#include "platform/Paths.h"

#include <unistd.h>

#include <algorithm>

#include <vector>

#include "platform/Strings.h"

namespace quobel {

namespace {

bool IsSep(char c) {
    return c == '\\' || c == '/';
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool HasDriveLetter(std::string_view p) {
    return p.size() >= 2 && IsLetter(p[0]) && p[1] == ':';
}

// Splits a full path into its root ("C:" or "\\server\share") and the rest, which views p.
void SplitRoot(std::string_view p, std::string& root, std::string_view& rest) {
    if (HasDriveLetter(p)) {
        root.assign(p.substr(0, 2));
        rest = p.substr(2);
        return;
    }
    if (p.size() >= 2 && IsSep(p[0]) && IsSep(p[1])) {
        // \\server\share: the root takes the next two names.
        size_t i = 2;
        int names = 0;
        while (i < p.size() && names < 2) {
            size_t j = i;
            while (j < p.size() && !IsSep(p[j])) ++j;
            ++names;
            i = j;
            if (names < 2 && i < p.size()) ++i;
        }
        root = "\\\\" + std::string(p.substr(2, i - 2));
        for (char& c : root)
            if (c == '/') c = '\\';
        rest = p.substr(i);
        return;
    }
    root.clear();
    rest = p;
}

// Drops trailing dots and blanks of a name, as the Windows rule does ("a." names "a"). A
// name followed by a separator that ends in two or more periods keeps them ("a..\b",
// "...\b"): only the last name loses every one.
std::string_view CleanName(std::string_view name, bool last) {
    if (name == "." || name == "..") return name;
    if (!last && name.size() >= 2 && name.substr(name.size() - 2) == "..") return name;
    size_t e = name.size();
    while (e > 0 && (name[e - 1] == '.' || name[e - 1] == ' ')) --e;
    return name.substr(0, e);
}

// The root, then the names of first, "\" and second joined by "\": empty names and "." are
// dropped, ".." takes back the name before it. Built in place, one name after the other; the
// two parts (second only when joined) are read as one, so that a path and its base need not
// be joined first.
std::string Normalize(std::string_view root, std::string_view first, bool joined,
                      std::string_view second, bool keepTrailing) {
    std::string out;
    out.reserve(root.size() + first.size() + second.size() + 2);
    out = root;
    out += '\\';
    const size_t base = out.size();  // where the first name begins
    auto add = [&](std::string_view rest, bool lastPart) {
        size_t i = 0;
        while (i <= rest.size()) {
            size_t j = i;
            while (j < rest.size() && !IsSep(rest[j])) ++j;
            std::string_view name = CleanName(rest.substr(i, j - i), lastPart && j == rest.size());
            if (name == "..") {
                if (out.size() > base) out.resize(std::max(base, out.rfind('\\')));
            } else if (!name.empty() && name != ".") {
                if (out.size() > base) out += '\\';
                out += name;
            }
            i = j + 1;
        }
    };
    add(first, !joined);
    if (joined) add(second, true);
    if (keepTrailing && out.size() > base) out += '\\';
    return out;
}

}  // namespace

std::string CurrentDirectory() {
    std::vector<char> buf(4096);
    if (!getcwd(buf.data(), buf.size())) return "Z:\\";
    return HostToWindows(buf.data());
}

std::string HostToWindows(std::string_view hostPath) {
    if (hostPath.empty() || hostPath[0] != '/') return std::string(hostPath);
    std::string out = "Z:";
    for (char c : hostPath) out += (c == '/') ? '\\' : c;
    return out;
}

std::string FullPath(std::string_view path, std::string_view base) {
    bool trailing = !path.empty() && IsSep(path.back());
    // A full path with drive needs no base; the current folder is read only when one is
    // needed, so that resolving full paths costs no system call.
    if (HasDriveLetter(path) && path.size() > 2 && IsSep(path[2]))
        return Normalize(path.substr(0, 2), path.substr(2), false, {}, trailing);
    std::string current;
    if (base.empty()) {
        current = CurrentDirectory();
        base = current;
    }
    std::string baseRoot;
    std::string_view baseRest;
    SplitRoot(base, baseRoot, baseRest);

    if (HasDriveLetter(path)) {
        std::string_view after = path.substr(2);
        if (EqualsNoCase(path.substr(0, 2), baseRoot))
            return Normalize(baseRoot, baseRest, true, after, trailing);
        return Normalize(path.substr(0, 2), after, false, {}, trailing);
    }
    if (path.size() >= 2 && IsSep(path[0]) && IsSep(path[1])) {
        std::string root;
        std::string_view rest;
        SplitRoot(path, root, rest);
        return Normalize(root, rest, false, {}, trailing);
    }
    if (!path.empty() && IsSep(path[0])) return Normalize(baseRoot, path, false, {}, trailing);
    if (path.empty()) trailing = !baseRest.empty() && IsSep(baseRest.back());
    return Normalize(baseRoot, baseRest, true, path, trailing);
}

std::string ExtractFileDrive(std::string_view path) {
    if (HasDriveLetter(path)) return std::string(path.substr(0, 2));
    if (path.size() >= 2 && IsSep(path[0]) && IsSep(path[1])) {
        std::string root;
        std::string_view rest;
        SplitRoot(path, root, rest);
        return root;
    }
    return {};
}

static size_t LastDelimiter(std::string_view path) {
    return path.find_last_of("\\/:");
}

std::string ExtractFilePath(std::string_view path) {
    size_t p = LastDelimiter(path);
    return p == std::string_view::npos ? std::string() : std::string(path.substr(0, p + 1));
}

std::string ExtractFileName(std::string_view path) {
    size_t p = LastDelimiter(path);
    return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

std::string ExtractFileExt(std::string_view path) {
    size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return {};
    size_t delim = LastDelimiter(path);
    if (delim != std::string_view::npos && delim > dot) return {};
    return std::string(path.substr(dot));
}

std::string RelativePath(std::string_view baseFolder, std::string_view path) {
    const std::string destFolder = ExtractFilePath(path);
    const std::string name = ExtractFileName(path);
    const std::string baseDrive = ExtractFileDrive(baseFolder);
    const std::string destDrive = ExtractFileDrive(destFolder);
    if (!EqualsNoCase(baseDrive, destDrive)) return std::string(path);
    // The non-empty names of a folder after its drive, one after the other.
    struct Names {
        std::string_view rest;
        bool Next(std::string_view& name) {
            while (!rest.empty()) {
                size_t j = rest.find('\\');
                name = rest.substr(0, j);
                rest = j == std::string_view::npos ? std::string_view() : rest.substr(j + 1);
                if (!name.empty()) return true;
            }
            return false;
        }
    };
    Names b{baseFolder.substr(baseDrive.size())};
    Names d{std::string_view(destFolder).substr(destDrive.size())};
    std::string_view bn, dn;
    bool moreB = b.Next(bn), moreD = d.Next(dn);
    while (moreB && moreD && EqualsNoCase(bn, dn)) {
        moreB = b.Next(bn);
        moreD = d.Next(dn);
    }
    std::string out;
    for (; moreB; moreB = b.Next(bn)) out += "..\\";
    for (; moreD; moreD = d.Next(dn)) {
        out += dn;
        out += '\\';
    }
    return out + name;
}

bool HasWildcard(std::string_view path) {
    return path.find_first_of("*?") != std::string_view::npos;
}

bool IsRootedPath(std::string_view path) {
    auto separator = [](char c) { return c == '\\' || c == '/'; };
    if (!path.empty() && separator(path[0])) return true;
    const bool letter = path.size() >= 3 &&
                        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    return letter && path[1] == ':' && separator(path[2]);
}

}  // namespace quobel
