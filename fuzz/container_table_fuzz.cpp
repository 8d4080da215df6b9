// libFuzzer entry point for the container reader past its checksums: the input is the bytes
// of the entries and a plain file table, wrapped in a valid header with the table scrambled
// and its checksum right, so that mutations reach the table's parsing, the offsets' checks
// and the members' unpacking instead of ending at a checksum. The first two input bytes give
// the length of the entries' part; the rest is the table text. Only ContainerError may
// escape the reader; anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "build/Container.h"
#include "build/ContainerReader.h"
#include "model/Cipher.h"
#include "model/ProjectSettings.h"

namespace {

std::string ZeroPadded(uint64_t n) {
    std::string s = std::to_string(n);
    return std::string(
               s.size() < quobel::kNumberFieldWidth ? quobel::kNumberFieldWidth - s.size() : 0,
               '0') +
           s;
}

const std::string& Header() {
    static const std::string header = [] {
        quobel::ProjectSettings s;
        quobel::ResetToNewProject(s, "C:\\", 0);
        s.BuildTag = "FUZZ";
        return quobel::ComposeHeader(s);
    }();
    return header;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quobel;
    if (size < 2) return 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    const size_t entriesLength = std::min<size_t>(size - 2, (data[0] << 8) | data[1]);
    const std::string entries(bytes + 2, entriesLength);
    const std::string table(bytes + 2 + entriesLength, size - 2 - entriesLength);

    std::string file = Header() + entries;
    const uint64_t tableOffset = file.size();
    const std::string scrambled = ScrambleText(table);
    file += scrambled + ChecksumText(scrambled);
    file.replace(kTableOffsetField, kNumberFieldWidth, ZeroPadded(tableOffset));
    file.replace(kTotalSizeField, kNumberFieldWidth, ZeroPadded(file.size()));
    try {
        ContainerReader reader(std::make_shared<MemoryRandomAccessFile>(std::move(file)));
        for (size_t n = 1; n <= reader.Entries().size() && n <= 64; ++n) {
            try {
                reader.VerifyEntry(n);
                reader.StreamMember(n, 1 << 20, [](std::string_view) {});
            } catch (const ContainerError&) {
            }
        }
    } catch (const ContainerError&) {
    }
    return 0;
}
