// Books written byte by byte as docs/container.md describes them, without quobel: what an
// attacker would hand a reader (scripts, odd names, entries that inflate to gigabytes,
// archives that do not unpack, any settings).
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qbkview::test {

struct CraftedEntry {
    std::string name;  // as the file table holds it (any bytes but '|')
    QByteArray data;
    uint64_t zeros = 0;          // when not 0: the member is this many zero bytes instead
    bool brokenDeflate = false;  // the archive's checksum holds, its member does not unpack
};

// Settings fields by the names docs/container.md gives them ("NoSaveImage", "WindowWidth",
// ...), each value right-aligned in its width; the others keep a new project's defaults.
using CraftedSettings = std::map<std::string, std::string>;

// Writes a .qbk holding entries 2... after an empty brand-mark slot (entry 1): the first of
// entries is the start page. Returns false when the file cannot be written.
bool WriteCraftedBook(const QString& path, const std::vector<CraftedEntry>& entries,
                      const CraftedSettings& settings = {});

}  // namespace qbkview::test
