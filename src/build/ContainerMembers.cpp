// Unpacking an entry's one member with libzip, kept apart from the reading of the header and
// the table so that those build without it (the Windows reader has no libzip).
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "build/ContainerReader.h"
#include "model/Cipher.h"

namespace quobel {

namespace {

std::string Num(uint64_t n) {
    return std::to_string(n);
}

// An entry's bytes as a libzip source, read from the container file where they lie, a piece
// at a time as libzip asks: an entry of gigabytes never stands in memory whole.
struct EntryBytes {
    const RandomAccessFile* file;
    uint64_t start = 0;
    uint64_t length = 0;
    uint64_t position = 0;
    zip_error_t error;
};

zip_int64_t ReadEntryBytes(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* s = static_cast<EntryBytes*>(state);
    switch (cmd) {
        case ZIP_SOURCE_OPEN:
            s->position = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            const uint64_t n = std::min<uint64_t>(len, s->length - s->position);
            try {
                if (n)
                    s->file->ReadAt(s->start + s->position, static_cast<size_t>(n),
                                    static_cast<char*>(data));
            } catch (const std::exception&) {
                zip_error_set(&s->error, ZIP_ER_READ, EIO);
                return -1;
            }
            s->position += n;
            return static_cast<zip_int64_t>(n);
        }
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->size = s->length;
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(*st);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&s->error, data, len);
        case ZIP_SOURCE_SEEK: {
            const zip_int64_t to =
                zip_source_seek_compute_offset(s->position, s->length, data, len, &s->error);
            if (to < 0) return -1;
            s->position = static_cast<uint64_t>(to);
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return static_cast<zip_int64_t>(s->position);
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(
                ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                ZIP_SOURCE_SUPPORTS, -1);
        default:
            zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
    }
}

}  // namespace

uint64_t ContainerReader::StreamMember(size_t n, uint64_t limit,
                                       const std::function<void(std::string_view)>& sink) const {
    const ContainerEntry& e = Entry(n);
    // The entry's checksum is verified in chunks first; libzip then reads the archive from
    // the file piece by piece. Only the unpacked member is limited.
    VerifyEntry(n);
    const std::string label = EntryLabel(n, e);
    EntryBytes bytes{file_.get(), e.offset, e.length, 0, {}};
    zip_error_init(&bytes.error);
    struct ErrorOwner {
        zip_error_t* e;
        ~ErrorOwner() { zip_error_fini(e); }
    } bytesError{&bytes.error};
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_function_create(ReadEntryBytes, &bytes, &err);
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
