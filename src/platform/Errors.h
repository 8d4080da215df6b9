// The failure kinds of the file layer. The build tells them apart: an input/output error
// carries an operating-system code of the cause table, a failed creation only a message,
// and every other failure (a file that cannot be read, say) is a plain runtime_error.
#pragma once

#include <stdexcept>
#include <string>

namespace quobel {

// Codes of the cause table; any other host error maps to kOtherErrorBase + errno.
enum ErrorCode : int {
    kAccessDenied = 5,
    kInvalidDrive = 15,
    kWriteProtected = 19,
    kInUse = 32,
    kDiskFull = 101,
    kOtherErrorBase = 1000,
};

class IoError : public std::runtime_error {
  public:
    IoError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

  private:
    int code_;
};

class CreateFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reading an input file failed; the build reports it as a fatal failure. missing says that
// the file is not there (any more).
class ReadError : public std::runtime_error {
  public:
    explicit ReadError(const std::string& message, bool missing = false)
        : std::runtime_error(message), missing_(missing) {}
    bool missing() const { return missing_; }

  private:
    bool missing_;
};

// Maps an errno value onto the codes above.
int CodeFromErrno(int err);
// An IoError for errno err, naming the path.
IoError IoErrorFromErrno(int err, const std::string& path);

}  // namespace quobel
