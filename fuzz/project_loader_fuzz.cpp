// libFuzzer entry point for the project loader: any bytes as a .qbp file. A file that loads
// must save and load again to the same settings; nothing may throw or crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/ProjectFile.h"
#include "model/ProjectSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quobel;
    ProjectSettings s;
    ResetToNewProject(s, "C:\\PROGRAM\\", 0);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (ParseProjectFile(bytes, s) != LoadResult::Loaded) return 0;
    const std::string body = ComposeProjectBody(s);
    ProjectSettings again;
    ResetToNewProject(again, "C:\\PROGRAM\\", 0);
    if (ParseProjectFile(ComposeProjectFile(s), again) != LoadResult::Loaded) std::abort();
    if (ComposeProjectBody(again) != body) std::abort();
    return 0;
}
