/*
 * Turns host errno values into the cause-table codes and builds IoErrors whose message is
 * strerror's text, a colon and the path.
 */
#include "platform/Errors.h"

#include <cerrno>
#include <cstring>

namespace quobel {

int CodeFromErrno(int err) {
    switch (err) {
        case EACCES:
        case EPERM:
            return kAccessDenied;
        case EROFS:
            return kWriteProtected;
        case ETXTBSY:
        case EBUSY:
            return kInUse;
        case ENOSPC:
        case EDQUOT:
            return kDiskFull;
        default:
            // Any other errno lands above the table: errno 2 gives 1002.
            return kOtherErrorBase + err;
    }
}

IoError IoErrorFromErrno(int err, const std::string& path) {
    return IoError(CodeFromErrno(err), std::string(std::strerror(err)) + ": " + path);
}

}  // namespace quobel
