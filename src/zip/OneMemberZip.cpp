#include "zip/OneMemberZip.h"

#include <libdeflate.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>

namespace quobel {

namespace {

// Data up to this size is deflated in one call; larger data in steps of kStreamStep.
constexpr size_t kStreamAbove = size_t{1} << 20;
constexpr size_t kStreamStep = size_t{256} << 10;
// libdeflate's level 5 gives what zlib's level 6 gives in size (on the benchmark site
// 70.36 MB against 70.44 MB) in about a third of the time.
constexpr int kLibdeflateLevel = 5;

struct ErrorGuard {
    zip_error_t error;
    ErrorGuard() { zip_error_init(&error); }
    ~ErrorGuard() { zip_error_fini(&error); }
    std::string Text() { return zip_error_strerror(&error); }
};

// Reads a whole source from its start.
std::string ReadSource(zip_source_t* src) {
    if (zip_source_open(src) < 0) throw ZipError("The archive could not be read back");
    std::string out;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(src, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) out.reserve(st.size);
    char buf[1 << 16];
    for (;;) {
        zip_int64_t n = zip_source_read(src, buf, sizeof buf);
        if (n < 0) {
            zip_source_close(src);
            throw ZipError("The archive could not be read back");
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    zip_source_close(src);
    return out;
}

// Deflated bytes: in the thread's own room when the data is small (kept for the next member,
// and never cleared, as every byte used is written), else in room of their own.
struct Deflated {
    const char* data = nullptr;
    size_t size = 0;
    std::unique_ptr<char[]> own;
    std::string_view View() const { return {data, size}; }
};

// Deflates data as one raw deflate stream. Up to kStreamAbove bytes in one call of
// libdeflate; larger data through zlib in steps, so that a cancel is noticed within one step.
bool Deflate(std::string_view data, Deflated& out, const CancelCheck& cancelCheck) {
    if (data.size() <= kStreamAbove) {
        if (cancelCheck && cancelCheck()) return false;
        thread_local std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)>
            compressor(libdeflate_alloc_compressor(kLibdeflateLevel), libdeflate_free_compressor);
        thread_local std::unique_ptr<char[]> room;
        thread_local size_t roomSize = 0;
        if (!compressor) throw ZipError("The compressor could not be created");
        const size_t bound = libdeflate_deflate_compress_bound(compressor.get(), data.size());
        if (roomSize < bound) {
            room.reset(new char[bound]);
            roomSize = bound;
        }
        size_t n = libdeflate_deflate_compress(compressor.get(), data.data(), data.size(),
                                               room.get(), bound);
        if (n == 0) throw ZipError("The data could not be compressed");
        out.data = room.get();
        out.size = n;
        return true;
    }
    z_stream zs{};
    if (deflateInit2(&zs, kDeflateLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw ZipError("The compressor could not be created");
    std::unique_ptr<z_stream, int (*)(z_stream*)> owner(&zs, deflateEnd);
    const size_t bound = deflateBound(&zs, data.size());
    out.own.reset(new char[bound]);
    out.data = out.own.get();
    zs.next_out = reinterpret_cast<Bytef*>(out.own.get());
    size_t done = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        if (cancelCheck && cancelCheck()) return false;
        size_t step = std::min(kStreamStep, data.size() - done);
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + done));
        zs.avail_in = static_cast<uInt>(step);
        done += step;
        size_t room = bound - zs.total_out;
        zs.avail_out = static_cast<uInt>(std::min<size_t>(room, UINT32_MAX));
        status = deflate(&zs, done == data.size() ? Z_FINISH : Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            throw ZipError("The data could not be compressed");
        if (zs.avail_in != 0) throw ZipError("The compressed data did not fit");
    }
    out.size = zs.total_out;
    return true;
}

// A libzip source that hands over a member deflated already, with its size and CRC, so that
// libzip writes the ZIP framing around it without compressing again.
struct RawMember {
    std::string_view deflated;
    uint64_t size = 0;
    uint32_t crc = 0;
    time_t mtime = 0;
    size_t read = 0;
};

zip_int64_t RawMemberSource(void* state, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
    auto* m = static_cast<RawMember*>(state);
    switch (cmd) {
        case ZIP_SOURCE_OPEN:
            m->read = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            size_t n = std::min<size_t>(length, m->deflated.size() - m->read);
            std::memcpy(data, m->deflated.data() + m->read, n);
            m->read += n;
            return static_cast<zip_int64_t>(n);
        }
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC |
                        ZIP_STAT_MTIME | ZIP_STAT_ENCRYPTION_METHOD;
            st->size = m->size;
            st->comp_size = m->deflated.size();
            st->comp_method = ZIP_CM_DEFLATE;
            st->encryption_method = ZIP_EM_NONE;
            st->crc = m->crc;
            st->mtime = m->mtime;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR: {
            auto* e = static_cast<int*>(data);
            e[0] = e[1] = 0;
            return 2 * sizeof(int);
        }
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                  ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            return -1;
    }
}

// The DOS date and time of a moment in UTC, so that a fixed moment gives the same bytes in
// every time zone.
void DosTime(int64_t seconds, zip_uint16_t& time, zip_uint16_t& date) {
    time_t t = static_cast<time_t>(std::max<int64_t>(seconds, 315532800));  // not before 1980
    struct tm tm {};
    gmtime_r(&t, &tm);
    int year = std::min(tm.tm_year + 1900, 2107);
    time = static_cast<zip_uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    date = static_cast<zip_uint16_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

// The DOS date and time that libzip writes for a moment: the local clock's, not before 1980.
// libzip wrote these archives before, and the bytes stay the same.
void LocalDosTime(time_t moment, uint16_t& time, uint16_t& date) {
    struct tm tm {};
    if (!localtime_r(&moment, &tm)) {
        time = 0;
        date = (1 << 5) + 1;
        return;
    }
    if (tm.tm_year < 80) tm.tm_year = 80;
    date = static_cast<uint16_t>(((tm.tm_year + 1900 - 1980) << 9) + ((tm.tm_mon + 1) << 5) +
                                 tm.tm_mday);
    time = static_cast<uint16_t>((tm.tm_hour << 11) + (tm.tm_min << 5) + (tm.tm_sec >> 1));
}

// The moment a DOS date and time stand for on the local clock; libzip keeps a set time so.
time_t FromDosTime(uint16_t time, uint16_t date) {
    struct tm tm {};
    tm.tm_isdst = -1;
    tm.tm_year = ((date >> 9) & 127) + 1980 - 1900;
    tm.tm_mon = ((date >> 5) & 15) - 1;
    tm.tm_mday = date & 31;
    tm.tm_hour = (time >> 11) & 31;
    tm.tm_min = (time >> 5) & 63;
    tm.tm_sec = (time << 1) & 62;
    return mktime(&tm);
}

void Put16(std::string& out, uint16_t v) {
    const char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
    out.append(b, 2);
}

void Put32(std::string& out, uint32_t v) {
    const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
    out.append(b, 4);
}

// Whether the archive is written here: a name of printable ASCII and sizes that need no
// ZIP64 fields. Anything else is left to libzip.
bool WritableDirectly(std::string_view name, uint64_t size, uint64_t deflatedSize) {
    for (char c : name)
        if (c < 0x20 || c > 0x7e) return false;
    return name.size() < 0xffff && size < 0xffffffffu && deflatedSize < 0xffffffffu;
}

// The archive as libzip writes it for one deflated member: the local header and the data,
// the central directory's one entry (made by UNIX, version 6.3; a regular file, mode 0666)
// and the end record.
void WriteArchive(std::string& archive, std::string_view name, std::string_view deflated,
                  uint32_t size, uint32_t crc, uint16_t time, uint16_t date) {
    constexpr uint16_t kNeeded = 20, kMadeBy = (3 << 8) | 63, kDeflated = 8;
    constexpr uint32_t kRegularFile = 0100666u << 16;
    const auto nameSize = static_cast<uint16_t>(name.size());
    const auto dataSize = static_cast<uint32_t>(deflated.size());
    archive.reserve(30 + 46 + 22 + 2 * name.size() + deflated.size());
    auto common = [&] {
        Put16(archive, kNeeded);
        Put16(archive, 0);  // flags
        Put16(archive, kDeflated);
        Put16(archive, time);
        Put16(archive, date);
        Put32(archive, crc);
        Put32(archive, dataSize);
        Put32(archive, size);
        Put16(archive, nameSize);
        Put16(archive, 0);  // extra field
    };
    archive.append("PK\x03\x04", 4);
    common();
    archive.append(name);
    archive.append(deflated);
    const auto central = static_cast<uint32_t>(archive.size());
    archive.append("PK\x01\x02", 4);
    Put16(archive, kMadeBy);
    common();
    Put16(archive, 0);  // comment
    Put16(archive, 0);  // disk
    Put16(archive, 0);  // internal attributes
    Put32(archive, kRegularFile);
    Put32(archive, 0);  // the local header's offset
    archive.append(name);
    const auto centralSize = static_cast<uint32_t>(archive.size() - central);
    archive.append("PK\x05\x06", 4);
    Put16(archive, 0);  // this disk
    Put16(archive, 0);  // the central directory's disk
    Put16(archive, 1);  // entries on this disk
    Put16(archive, 1);  // entries
    Put32(archive, centralSize);
    Put32(archive, central);
    Put16(archive, 0);  // comment
}

}  // namespace

bool PackOneMember(std::string&& data, std::string& archive, const CancelCheck& cancelCheck,
                   std::string_view memberName, std::optional<int64_t> memberTime) {
    archive.clear();
    std::string payload = std::move(data);
    data.clear();
    Deflated deflated;
    if (!Deflate(payload, deflated, cancelCheck)) return false;
    RawMember member;
    member.deflated = deflated.View();
    member.size = payload.size();
    member.crc = static_cast<uint32_t>(libdeflate_crc32(0, payload.data(), payload.size()));
    member.mtime = memberTime ? static_cast<time_t>(*memberTime) : time(nullptr);
    // The member's bytes are deflated now; drop them before the archive is made.
    std::string().swap(payload);

    if (WritableDirectly(memberName, member.size, member.deflated.size())) {
        uint16_t dosTime = 0, dosDate = 0;
        if (memberTime) {
            DosTime(*memberTime, dosTime, dosDate);
            member.mtime = FromDosTime(dosTime, dosDate);
        }
        LocalDosTime(member.mtime, dosTime, dosDate);
        WriteArchive(archive, memberName, member.deflated, static_cast<uint32_t>(member.size),
                     member.crc, dosTime, dosDate);
        return true;
    }

    ErrorGuard err;
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &err.error);
    if (!target) throw ZipError(err.Text());
    std::unique_ptr<zip_source_t, decltype(&zip_source_free)> targetOwner(target, zip_source_free);
    zip_t* za = zip_open_from_source(target, ZIP_CREATE | ZIP_TRUNCATE, &err.error);
    if (!za) throw ZipError(err.Text());
    zip_source_keep(target);  // the archive stays readable after zip_close

    zip_source_t* source = zip_source_function(za, RawMemberSource, &member);
    std::string name(memberName);
    zip_int64_t index = source ? zip_file_add(za, name.c_str(), source, ZIP_FL_ENC_RAW) : -1;
    if (index < 0) {
        if (source) zip_source_free(source);
        std::string msg = zip_strerror(za);
        zip_discard(za);
        throw ZipError(msg);
    }
    if (memberTime) {
        zip_uint16_t dosTime = 0, dosDate = 0;
        DosTime(*memberTime, dosTime, dosDate);
        zip_file_set_dostime(za, static_cast<zip_uint64_t>(index), dosTime, dosDate, 0);
    }
    if (zip_close(za) < 0) {
        std::string msg = zip_strerror(za);
        zip_discard(za);
        throw ZipError(msg);
    }
    archive = ReadSource(target);
    return true;
}

ZipMember ReadOnlyMember(std::string_view archive) {
    ErrorGuard err;
    zip_source_t* src = zip_source_buffer_create(archive.data(), archive.size(), 0, &err.error);
    if (!src) throw ZipError(err.Text());
    zip_t* za = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err.error);
    if (!za) {
        zip_source_free(src);
        throw ZipError("Not a ZIP archive: " + err.Text());
    }
    std::unique_ptr<zip_t, decltype(&zip_discard)> owner(za, zip_discard);
    if (zip_get_num_entries(za, 0) != 1)
        throw ZipError("The archive does not hold exactly one member");
    zip_stat_t st;
    if (zip_stat_index(za, 0, ZIP_FL_ENC_RAW, &st) != 0) throw ZipError(zip_strerror(za));
    ZipMember m;
    m.name = st.name ? st.name : "";
    zip_file_t* f = zip_fopen_index(za, 0, 0);
    if (!f) throw ZipError(zip_strerror(za));
    char buf[1 << 16];
    for (;;) {
        zip_int64_t n = zip_fread(f, buf, sizeof buf);
        if (n < 0) {
            zip_fclose(f);
            throw ZipError("The member could not be read");
        }
        if (n == 0) break;
        m.data.append(buf, static_cast<size_t>(n));
    }
    if (zip_fclose(f) != 0) throw ZipError("The member's checksum is wrong");
    return m;
}

}  // namespace quobel
