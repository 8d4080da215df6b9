// libFuzzer entry point for the container reader: any bytes, opened as a container in
// memory; every entry verified and unpacked under a limit. Only ContainerError may escape
// the reader; anything else (a crash, another exception, a sanitizer report) is a finding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "build/ContainerReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quobel;
    try {
        ContainerReader reader(std::make_shared<MemoryRandomAccessFile>(
            std::string(reinterpret_cast<const char*>(data), size)));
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
