// Writing a container's entries into a folder. Entry names come from someone else's file, so
// each becomes a plain file name, every file is created inside the folder only (relative to
// the open folder, never following a link, never replacing a file), and a failure half-way
// leaves nothing of the extraction behind.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace quobel {

class DirectoryOps;

// A container's entries as the extraction reads them, one member at a time in chunks.
class EntrySource {
  public:
    virtual ~EntrySource() = default;
    virtual size_t Count() const = 0;
    // The table name of entry n (from 1).
    virtual std::string Name(size_t n) const = 0;
    // Hands entry n's member to sink in chunks.
    virtual void Stream(size_t n, const std::function<void(std::string_view)>& sink) const = 0;
};

// The entry name as a file name of its own: no separator of either kind, no drive colon, no
// control character (each becomes "_"), never "." or "..", and at most kMaxSafeName bytes
// (the middle is dropped, so the extension stays).
inline constexpr size_t kMaxSafeName = 200;
std::string SafeEntryName(std::string_view name);
// The file name of entry n: "NNNN-" and its safe name.
std::string ExtractedFileName(size_t n, std::string_view name);

// Writes every entry into hostFolder (created when missing, with its missing parents). An
// existing folder keeps what it holds: a name that is taken refuses the whole extraction
// before anything is written. The files are written into a work folder first and moved into
// the target only when all are written (a new target is the work folder renamed). A folder
// that others may write to and that is not sticky is refused. Throws std::runtime_error
// naming the problem; whatever the extraction created is removed again first (a removal that
// fails is named in the message). cancelled is asked between chunks; when it says yes, the
// extraction ends the same way.
void ExtractEntries(const EntrySource& source, const std::string& hostFolder,
                    const std::function<bool()>& cancelled = {});
// The same through ops instead of the host's folders.
void ExtractEntries(const EntrySource& source, const std::string& hostFolder,
                    const std::function<bool()>& cancelled, DirectoryOps& ops);

}  // namespace quobel
