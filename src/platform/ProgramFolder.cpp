/*
 * Finds the running executable through the Linux link /proc/self/exe and puts it in Windows form.
 * ProgramFolder takes that file's folder unless QUOBEL_HOME is set and not empty, and always ends
 * the result in a backslash.
 */
#include "platform/ProgramFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/Paths.h"

namespace quobel {

std::string ProgramHostFile() {
    std::vector<char> buf(4096);
    // One byte of the buffer is held back. readlink does not end the text with a terminator, so
    // the returned length n gives the size of the string.
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    return n <= 0 ? std::string() : std::string(buf.data(), static_cast<size_t>(n));
}

std::string ProgramFile() {
    const std::string host = ProgramHostFile();
    return host.empty() ? FullPath("quobel") : HostToWindows(host);
}

std::string ProgramFolder() {
    std::string folder;
    if (const char* home = std::getenv("QUOBEL_HOME"); home && *home)
        folder = FullPath(HostToWindows(home));
    else
        folder = ExtractFilePath(ProgramFile());
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    return folder;
}

}  // namespace quobel
