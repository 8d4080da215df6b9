// Unpacking an entry's one member with libzip, kept apart from the reading of the header and
// the table so that those build without it (the Windows reader has no libzip).
#include <zip.h>

#include <memory>

#include "build/ContainerReader.h"
#include "model/Cipher.h"

namespace quobel {

namespace {

std::string Num(uint64_t n) {
    return std::to_string(n);
}

}  // namespace

std::string ContainerReader::EntryArchive(size_t n, uint64_t limit) const {
    const ContainerEntry& e = Entry(n);
    if (e.length > limit)
        throw ContainerError(EntryLabel(n, e) + " is larger than " + Num(limit) + " bytes");
    std::string archive = file_->Read(e.offset, static_cast<size_t>(e.length));
    if (ChecksumText(archive) != e.checksum)
        throw ContainerError(EntryLabel(n, e) + ": the checksum does not match");
    return archive;
}

uint64_t ContainerReader::StreamMember(size_t n, uint64_t limit,
                                       const std::function<void(std::string_view)>& sink) const {
    const ContainerEntry& e = Entry(n);
    // The packed bytes are at most the entry's length; only the unpacked member is limited.
    const std::string archive = EntryArchive(n, e.length);
    const std::string label = EntryLabel(n, e);
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(archive.data(), archive.size(), 0, &err);
    zip_t* za = src ? zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err) : nullptr;
    if (!za) {
        std::string why = zip_error_strerror(&err);
        zip_error_fini(&err);
        if (src) zip_source_free(src);
        throw ContainerError(label + " is not a readable ZIP archive: " + why);
    }
    zip_error_fini(&err);
    std::unique_ptr<zip_t, decltype(&zip_discard)> owner(za, zip_discard);
    if (zip_get_num_entries(za, 0) != 1)
        throw ContainerError(label + ": the archive does not hold exactly one file");
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, 0, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && st.size > limit)
        throw ContainerError(label + " unpacks to more than " + Num(limit) + " bytes");
    zip_file_t* f = zip_fopen_index(za, 0, 0);
    if (!f) throw ContainerError(label + ": the packed file cannot be opened: " + zip_strerror(za));
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> fileOwner(f, zip_fclose);
    char buf[1 << 16];
    uint64_t total = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(f, buf, sizeof buf);
        if (got < 0)
            throw ContainerError(label + ": the packed file is damaged (" + zip_file_strerror(f) +
                                 ")");
        if (got == 0) break;
        total += static_cast<uint64_t>(got);
        if (total > limit)
            throw ContainerError(label + " unpacks to more than " + Num(limit) + " bytes");
        sink(std::string_view(buf, static_cast<size_t>(got)));
    }
    return total;
}

std::string ContainerReader::ReadMember(size_t n, uint64_t limit) const {
    std::string out;
    StreamMember(n, limit, [&](std::string_view piece) { out.append(piece); });
    return out;
}

}  // namespace quobel
