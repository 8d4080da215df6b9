// The project file (.qbp): "*QBP*" + version + body length + checksum, then the settings
// as one scrambled line. Saving replaces the file only once the new one is complete.
#pragma once

#include <string>
#include <string_view>

#include "model/ProjectSettings.h"
#include "model/TextIds.h"

namespace quobel {

class FileSystem;
class Messages;
class Texts;

inline constexpr size_t kProjectBufferSize = 65001;
inline constexpr size_t kProjectHeaderSize = 21;
inline constexpr int kProjectVersion = 5;

// The outcome of a load; each failure names the text the loader shows.
enum class LoadResult {
    Loaded = 0,
    Missing = static_cast<int>(TextId::RecentProjectMissing),  // the file does not exist
    // magic, digits, length, short read or checksum wrong
    NotProject = static_cast<int>(TextId::NotAProject),
    Newer = static_cast<int>(TextId::ProjectTooNew),  // a version above 5
    // reading failed or a number could not be read
    Unreadable = static_cast<int>(TextId::ProjectNotLoaded),
};

// The body before scrambling.
std::string ComposeProjectBody(const ProjectSettings& s);
// The whole file: header and scrambled body.
std::string ComposeProjectFile(const ProjectSettings& s);
// Reads a project file's bytes into s (which the caller has reset); sets no file name.
LoadResult ParseProjectFile(std::string_view bytes, ProjectSettings& s);
// Fills s from an unscrambled body of the given version.
void ParseProjectBody(std::string_view body, int version, ProjectSettings& s);

// Loads fileName into s, which the caller has reset to a new project. Shows the loader's
// one message on failure (title "Quobel"); on success sets ProjectFileName.
LoadResult LoadProject(ProjectSettings& s, const std::string& fileName, FileSystem& fs,
                       Messages& messages, const Texts& texts);

// Saves s to fileName. On success sets ProjectFileName and Saved and returns true; on
// failure shows one message, leaves s and any earlier file unchanged, and returns false.
bool SaveProject(ProjectSettings& s, const std::string& fileName, FileSystem& fs,
                 Messages& messages, const Texts& texts);

// The name the "Save as" dialog's choice is saved under: ".qbp" appended when the name has
// no extension, then trimmed.
std::string WithProjectExtension(std::string_view name);

}  // namespace quobel
