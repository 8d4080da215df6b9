/*
 * Builds the atomic whole-file write from the virtual primitives alone.
 */
#include "platform/FileSystem.h"

namespace quobel {

void FileSystem::WriteFileAtomically(std::string_view path, std::string_view bytes) {
    std::string temp = CreateTempFileBeside(path);
    try {
        auto out = OpenForAppend(temp);
        out->Append(bytes);
        out->Close();
        Rename(temp, path);
    } catch (...) {
        // Any failure after the temporary file exists deletes it, then rethrows the original
        // error.
        DeleteFile(temp);
        throw;
    }
}

}  // namespace quobel
