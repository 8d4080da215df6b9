#include "zip/OneMemberZip.h"

#include <zip.h>

#include <memory>

namespace quobel {

namespace {

struct ErrorGuard {
    zip_error_t error;
    ErrorGuard() { zip_error_init(&error); }
    ~ErrorGuard() { zip_error_fini(&error); }
    std::string Text() { return zip_error_strerror(&error); }
};

int CancelTrampoline(zip_t*, void* state) {
    const auto* check = static_cast<const CancelCheck*>(state);
    return (*check)() ? 1 : 0;
}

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

}  // namespace

bool PackOneMember(std::string&& data, std::string& archive, const CancelCheck& cancelCheck,
                   std::string_view memberName) {
    archive.clear();
    ErrorGuard err;
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &err.error);
    if (!target) throw ZipError(err.Text());
    std::unique_ptr<zip_source_t, decltype(&zip_source_free)> targetOwner(target, zip_source_free);
    zip_t* za = zip_open_from_source(target, ZIP_CREATE | ZIP_TRUNCATE, &err.error);
    if (!za) throw ZipError(err.Text());
    zip_source_keep(target);  // the archive stays readable after zip_close

    std::string payload = std::move(data);
    data.clear();
    zip_source_t* member = zip_source_buffer(za, payload.data(), payload.size(), 0);
    std::string name(memberName);
    zip_int64_t index = member ? zip_file_add(za, name.c_str(), member, ZIP_FL_ENC_RAW) : -1;
    if (index < 0) {
        if (member) zip_source_free(member);
        std::string msg = zip_strerror(za);
        zip_discard(za);
        throw ZipError(msg);
    }
    zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, kDeflateLevel);
    if (cancelCheck)
        zip_register_cancel_callback_with_state(za, CancelTrampoline, nullptr,
                                                const_cast<CancelCheck*>(&cancelCheck));
    if (zip_close(za) < 0) {
        int code = zip_error_code_zip(zip_get_error(za));
        std::string msg = zip_strerror(za);
        zip_discard(za);
        if (code == ZIP_ER_CANCELLED) return false;
        throw ZipError(msg);
    }
    // The member's bytes are deflated now; drop them before the archive is copied out.
    std::string().swap(payload);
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
    if (zip_get_num_entries(za, 0) != 1) throw ZipError("The archive does not hold exactly one member");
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
