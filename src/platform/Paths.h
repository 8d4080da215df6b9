// Windows-shaped path rules used by the build and the stored formats, on every host:
// both separators, drive letters, the full-path rule, and the parts of a path.
#pragma once

#include <string>
#include <string_view>

namespace quobel {

// The Windows full-path rule: "/" and "\" both separate, "." and ".." are resolved (never
// above the root), a rooted path without drive belongs to the drive of base, "X:rel" is
// resolved against base when base is on X: and against X:\ otherwise, trailing dots and
// blanks of a name are dropped. base must be a full path of a folder; an empty base means
// the current directory. The result always uses "\" and keeps a trailing "\" of path.
std::string FullPath(std::string_view path, std::string_view base = {});

// The host's current directory in Windows form ("Z:\home\a").
std::string CurrentDirectory();

// A host path ("/home/a/x") in Windows form ("Z:\home\a\x"); other texts unchanged.
std::string HostToWindows(std::string_view hostPath);

// True for a path that names its place without a base: "X:\\..." or one starting with a
// separator; false for relative paths and addresses such as "mailto:a@b" or "http://x".
bool IsRootedPath(std::string_view path);
// Whether path holds a wildcard character ("*" or "?"): such a path names no file, not
// even one whose name holds the character.
bool HasWildcard(std::string_view path);

// The drive of a full path: "C:" or "\\server\share"; empty when there is none.
std::string ExtractFileDrive(std::string_view path);
// Everything up to and including the last "\", "/" or ":".
std::string ExtractFilePath(std::string_view path);
// Everything after the last "\", "/" or ":".
std::string ExtractFileName(std::string_view path);
// From the last "." on, provided no "\", "/" or ":" follows it; otherwise empty.
std::string ExtractFileExt(std::string_view path);

// The folder part of path relative to the folder baseFolder, followed by the file name:
// "..\" for each level of baseFolder below the common part, then the remaining folders of
// path. On different drives, path is returned unchanged. Folders compare without case.
std::string RelativePath(std::string_view baseFolder, std::string_view path);

}  // namespace quobel
