// libFuzzer entry point for the path functions: the Windows full-path rule, the parts of a
// path, relative paths, and entry names made into file names. The input is split at its
// first NUL into a path and a base.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cli/Extract.h"
#include "platform/Paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quobel;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\0');
    const std::string path = input.substr(0, cut);
    const std::string base = cut == std::string::npos ? "C:\\base\\" : input.substr(cut + 1);

    const std::string full = FullPath(path, "C:\\work\\site\\");
    if (full.find('/') != std::string::npos) std::abort();  // always "\" separators
    FullPath(path, base);
    ExtractFileDrive(full);
    ExtractFilePath(path);
    ExtractFileName(path);
    ExtractFileExt(path);
    RelativePath(FullPath(base, "C:\\"), full);
    HostToWindows(path);

    // An entry name as a file name: one plain name inside the folder, whatever it was.
    const std::string safe = SafeEntryName(input);
    if (safe.size() > kMaxSafeName || safe == "." || safe == "..") std::abort();
    for (unsigned char c : safe)
        if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7F) std::abort();
    return 0;
}
