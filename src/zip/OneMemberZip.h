// One complete ZIP archive in memory holding one member, deflated at level 6, and the
// reverse for reading outputs back. The member is deflated with libdeflate (zlib for large
// data); the archive around it is written here, byte for byte as libzip writes it, and by
// libzip itself when it needs ZIP64 fields or the name is not printable ASCII.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quobel {

// Every entry's member has this name.
inline constexpr const char* kMemberName = "...hs4tda.";
inline constexpr int kDeflateLevel = 6;

// A failure of the archive library other than a cancelled operation.
class ZipError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Asked repeatedly while the member is deflated; true cancels the operation.
using CancelCheck = std::function<bool()>;

// Packs data (released as soon as it is no longer needed, to keep at most two copies in
// memory) into archive. Returns false, with archive empty, when cancelCheck cancelled it.
// memberTime (seconds since 1970) fixes the member's time, taken as UTC; without it the
// member carries the current time. Safe to call from several threads at once.
bool PackOneMember(std::string&& data, std::string& archive, const CancelCheck& cancelCheck = {},
                   std::string_view memberName = kMemberName,
                   std::optional<int64_t> memberTime = {});

struct ZipMember {
    std::string name;
    std::string data;
};

// Reads an archive that must hold exactly one member; throws ZipError otherwise.
ZipMember ReadOnlyMember(std::string_view archive);

}  // namespace quobel
