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
    // The container file is not owned here; it must outlive every read that libzip makes.
    const RandomAccessFile* file;
    uint64_t start = 0;
    uint64_t length = 0;
    uint64_t position = 0;
    // This is filled on failure and handed back when libzip asks with ZIP_SOURCE_ERROR.
    zip_error_t error;
};

// This is the libzip source callback: one function answers every command, and -1 means failure,
// with the reason in s->error.
zip_int64_t ReadEntryBytes(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* s = static_cast<EntryBytes*>(state);
    switch (cmd) {
        case ZIP_SOURCE_OPEN:
            s->position = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            // The read is clamped to what is left of the entry; at its end n is 0, which libzip
            // takes as end of data.
            const uint64_t n = std::min<uint64_t>(len, s->length - s->position);
            try {
                if (n)
                    s->file->ReadAt(s->start + s->position, static_cast<size_t>(n),
                                    static_cast<char*>(data));
            } catch (const std::exception&) {
                // An exception must not pass through libzip's C code, so it becomes a libzip read
                // error here.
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
            // libzip's helper reads the seek request from data and rejects a target outside
            // 0..length.
            const zip_int64_t to =
                zip_source_seek_compute_offset(s->position, s->length, data, len, &s->error);
            if (to < 0) return -1;
            s->position = static_cast<uint64_t>(to);
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return static_cast<zip_int64_t>(s->position);
        case ZIP_SOURCE_SUPPORTS:
            // Seek and tell are offered, so libzip can reach the archive's central directory at
            // its end without reading it all.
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

struct MemberStream::State {
    const ContainerReader& book;
    size_t n;
    uint64_t limit;
    std::string label;
    EntryBytes bytes;
    zip_t* archive = nullptr;
    zip_file_t* member = nullptr;
    uint64_t size = 0;
    uint64_t position = 0;
    bool checked = false;  // the member's end (and libzip's CRC-32 check there) was read

    State(const ContainerReader& b, size_t entry, uint64_t lim) : book(b), n(entry), limit(lim) {
        // The error must be initialised before the callback can set it; the destructor finalises
        // it.
        zip_error_init(&bytes.error);
    }
    ~State() {
        Close();
        zip_error_fini(&bytes.error);
    }
    void Close() {
        // Close clears both pointers, so a second call (from Rewind, then the destructor) does
        // nothing.
        if (member) zip_fclose(member);
        if (archive) zip_discard(archive);
        member = nullptr;
        archive = nullptr;
    }
    // Opens the archive from the file where it lies; libzip reads it piece by piece.
    void Open() {
        const ContainerEntry& e = book.Entry(n);
        bytes.file = book.file_.get();
        bytes.start = e.offset;
        bytes.length = e.length;
        bytes.position = 0;
        zip_error_t err;
        zip_error_init(&err);
        zip_source_t* src = zip_source_function_create(ReadEntryBytes, &bytes, &err);
        // ZIP_CHECKCONS asks libzip for extra consistency checks of the archive. On success the
        // archive takes over src, and zip_discard frees it later.
        archive = src ? zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err) : nullptr;
        if (!archive) {
            std::string why = zip_error_strerror(&err);
            zip_error_fini(&err);
            // When the open fails, the source is still the caller's to free.
            if (src) zip_source_free(src);
            throw ContainerError(label + " is not a readable ZIP archive: " + why);
        }
        zip_error_fini(&err);
        if (zip_get_num_entries(archive, 0) != 1)
            throw ContainerError(label + ": the archive does not hold exactly one file");
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, 0, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            throw ContainerError(label + ": the archive does not give the packed file's size");
        // The limit is checked against the declared size before any byte is unpacked; Read then
        // holds the member to that size.
        if (st.size > limit)
            throw ContainerError(label + " unpacks to more than " + Num(limit) + " bytes");
        size = st.size;
        member = zip_fopen_index(archive, 0, 0);
        if (!member)
            throw ContainerError(label +
                                 ": the packed file cannot be opened: " + zip_strerror(archive));
        position = 0;
        checked = false;
    }
};

MemberStream::MemberStream(const ContainerReader& book, size_t n, uint64_t limit)
    : s_(std::make_unique<State>(book, n, limit)) {
    // The label is set before Open, whose error messages begin with it.
    s_->label = EntryLabel(n, book.Entry(n));
    // The entry's checksum is verified in chunks first; only the unpacked member is limited.
    book.VerifyEntry(n);
    s_->Open();
}

MemberStream::~MemberStream() = default;

uint64_t MemberStream::Size() const {
    return s_->size;
}

uint64_t MemberStream::Position() const {
    return s_->position;
}

size_t MemberStream::Read(char* buf, size_t len) {
    State& s = *s_;
    // Only after a Rewind whose Open threw is member null.
    if (!s.member) throw ContainerError(s.label + ": the packed file could not be opened again");
    // At most the declared size is delivered. With a 0-byte member, the first Read has want 0 but
    // still goes on to read past the end, so the CRC-32 gets checked.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(len, s.size - s.position));
    size_t done = 0;
    while (done < want) {
        const zip_int64_t got = zip_fread(s.member, buf + done, want - done);
        if (got < 0)
            throw ContainerError(s.label + ": the packed file is damaged (" +
                                 zip_file_strerror(s.member) + ")");
        // libzip ran out of data before the declared size was reached, so the member is shorter
        // than its archive says.
        if (got == 0)
            throw ContainerError(s.label + ": the packed file ends after " +
                                 Num(s.position + done) + " of its " + Num(s.size) + " bytes");
        done += static_cast<size_t>(got);
    }
    s.position += done;
    if (s.position == s.size && !s.checked) {
        // Read past the last byte: libzip checks the CRC-32 there, and a member longer than
        // its archive says is damaged as well.
        char past;
        const zip_int64_t more = zip_fread(s.member, &past, 1);
        if (more != 0)
            throw ContainerError(
                s.label + ": the packed file is damaged (" +
                (more < 0 ? std::string(zip_file_strerror(s.member)) : "longer than its size") +
                ")");
        s.checked = true;
    }
    return done;
}

void MemberStream::Rewind() {
    // The member is reopened from the archive's start instead of seeking; Open resets position and
    // checked.
    s_->Close();
    s_->Open();
}

uint64_t ContainerReader::StreamMember(size_t n, uint64_t limit,
                                       const std::function<void(std::string_view)>& sink) const {
    MemberStream member(*this, n, limit);
    // A 64 KiB buffer on the stack bounds what one sink call receives.
    char buf[1 << 16];
    for (;;) {
        const size_t got = member.Read(buf, sizeof buf);
        // Read returns 0 only after the member's end has been read and checked, so the loop ends
        // on a verified member.
        if (got == 0) break;
        sink(std::string_view(buf, got));
    }
    return member.Position();
}

std::string ContainerReader::ReadMember(size_t n, uint64_t limit) const {
    std::string out;
    // The whole member is held in memory here, bounded only by limit.
    StreamMember(n, limit, [&](std::string_view piece) { out.append(piece); });
    return out;
}

}  // namespace quobel
