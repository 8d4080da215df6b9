/*
 * Writes the build into a temporary file beside the target and renames it onto the target only in
 * Commit. Discard, also run by the destructor, closes the stream and deletes any temporary left.
 * MakeWebBook rereads the temporary through a FileRange and writes a second temporary that
 * replaces the first.
 */
#include "build/OutputFile.h"

#include <algorithm>

#include "build/ContainerReader.h"
#include "build/RandomAccessFile.h"
#include "platform/Strings.h"
#include "webreader/WebBook.h"

namespace quobel {

namespace {

// A file of the build's file system read in pieces.
class FileRange : public RandomAccessFile {
  public:
    FileRange(FileSystem& fs, std::string path, uint64_t size)
        : fs_(fs), path_(std::move(path)), size_(size) {}
    uint64_t Size() const override { return size_; }
    void ReadAt(uint64_t offset, size_t n, char* buf) const override {
        std::string bytes = fs_.ReadRange(path_, offset, n);
        // A short read throws rather than leaving part of buf unfilled.
        if (bytes.size() != n) throw ContainerError("The output file was cut short");
        std::copy(bytes.begin(), bytes.end(), buf);
    }

  private:
    FileSystem& fs_;
    std::string path_;
    uint64_t size_;
};

}  // namespace

OutputFile::OutputFile(FileSystem& fs, std::string target)
    : fs_(fs),
      target_(std::move(target)),
      key_(UpperAscii(target_)),
      existed_(fs_.FileExists(target_)) {}

OutputFile::~OutputFile() {
    try {
        Discard();
    } catch (...) {
    }
}

// Matches by the upper-cased name or, when the target existed at construction, by the file
// system's same-file test, which also catches another name for the same file.
bool OutputFile::IsTarget(const std::string& path, const std::string& upperPath) const {
    return upperPath == key_ || (existed_ && fs_.SameFile(path, target_));
}

void OutputFile::StartWithCopyOf(const std::string& program) {
    temp_ = fs_.CreateTempFileBeside(target_);
    fs_.CopyFile(program, temp_);
    fs_.MakeExecutable(temp_);
}

void OutputFile::Open() {
    // Reuses the temporary made by StartWithCopyOf, so size_ starts at the copied program's size
    // and appended bytes follow it.
    if (temp_.empty()) temp_ = fs_.CreateTempFileBeside(target_);
    stream_ = fs_.OpenForAppend(temp_);
    size_ = stream_->Size();
}

void OutputFile::Append(std::string_view bytes) {
    stream_->Append(bytes);
    size_ += bytes.size();
}

void OutputFile::WriteAt(uint64_t position, std::string_view bytes) {
    stream_->WriteAt(position, bytes);
}

void OutputFile::Close() {
    stream_->Close();
    stream_.reset();
}

void OutputFile::MakeWebBook() {
    std::string book = fs_.CreateTempFileBeside(target_);
    try {
        auto out = fs_.OpenForAppend(book);
        WebBookLayout layout = WriteWebBook(FileRange(fs_, temp_, size_), *out);
        out->Close();
        size_ = layout.size;
    } catch (...) {
        fs_.DeleteFile(book);
        throw;
    }
    fs_.DeleteFile(temp_);
    temp_ = book;
}

void OutputFile::Commit() {
    fs_.Rename(temp_, target_);
    temp_.clear();
}

void OutputFile::Discard() {
    if (stream_) {
        try {
            stream_->Close();
        } catch (...) {
        }
        stream_.reset();
    }
    if (!temp_.empty()) {
        fs_.DeleteFile(temp_);
        temp_.clear();
    }
}

}  // namespace quobel
