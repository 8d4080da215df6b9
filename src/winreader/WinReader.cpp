// The Windows reader, QbkView.exe as a stand-alone output copies it: finds the book appended
// to its own file (where the PE image ends), checks the header, the file table and every
// entry, writes the book as a web book into a private folder under the user's temporary
// folder and opens that in the default browser. A damaged or missing book: a message box
// naming the fault, exit code 1.
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>
// shellapi.h needs what windows.h declares.
#include <shellapi.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "build/ContainerReader.h"
#include "build/RandomAccessFile.h"
#include "platform/FileSystem.h"
#include "webreader/WebBook.h"

namespace {

using quobel::ContainerError;

// The first call only measures the UTF-16 length and the second fills the string. Empty input
// returns early because a zero length would make the conversion call fail.
std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// Uses the same two passes as Wide: measure the UTF-8 length, then convert.
std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

// Gets the system's text for an error code, or "error N" when the system has none. Trailing CR, LF
// and spaces are cut so that the text fits inside a sentence.
std::string SystemMessage(DWORD code) {
    char* text = nullptr;
    FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string out = text ? text : "error " + std::to_string(code);
    if (text) LocalFree(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
        out.pop_back();
    return out;
}

// Owns one HANDLE and uses INVALID_HANDLE_VALUE to mean none. The destructor closes the handle and
// ignores any failure; Close reports a failure instead.
class Handle {
  public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    void Close() {
        if (h_ != INVALID_HANDLE_VALUE && !CloseHandle(h_))
            throw std::runtime_error("Closing the web book failed: " +
                                     SystemMessage(GetLastError()));
        // The handle is marked closed so that the destructor does not close it a second time.
        h_ = INVALID_HANDLE_VALUE;
    }

  private:
    HANDLE h_;
};

// The program's own file, read at positions.
class OwnFile : public quobel::RandomAccessFile {
  public:
    // Other readers and deletion of the running file are allowed while it is open. A failure
    // becomes a ContainerError.
    explicit OwnFile(const std::wstring& path)
        : file_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
        LARGE_INTEGER size{};
        if (file_.get() == INVALID_HANDLE_VALUE || !GetFileSizeEx(file_.get(), &size))
            throw ContainerError("The program cannot read its own file: " +
                                 SystemMessage(GetLastError()));
        size_ = static_cast<uint64_t>(size.QuadPart);
    }
    uint64_t Size() const override { return size_; }
    void ReadAt(uint64_t offset, size_t n, char* buf) const override {
        // Written as n > size_ - offset so that offset + n cannot overflow. The first test makes
        // the subtraction valid.
        if (offset > size_ || n > size_ - offset)
            throw ContainerError("The file ends before byte " + std::to_string(offset + n));
        while (n > 0) {
            OVERLAPPED at{};
            at.Offset = static_cast<DWORD>(offset);
            at.OffsetHigh = static_cast<DWORD>(offset >> 32);
            // ReadFile takes a DWORD count, so reads go in pieces of at most 1 GiB. For example, a
            // 3 GiB read takes three calls.
            const DWORD want = static_cast<DWORD>(n > (1u << 30) ? (1u << 30) : n);
            DWORD got = 0;
            // A read that returns no bytes counts as a failure, so the loop cannot spin at the end
            // of the file.
            if (!ReadFile(file_.get(), buf, want, &got, &at) || got == 0)
                throw ContainerError("Reading the program's file failed: " +
                                     SystemMessage(GetLastError()));
            buf += got;
            offset += got;
            n -= got;
        }
    }

  private:
    Handle file_;
    uint64_t size_ = 0;
};

// CREATE_NEW with no sharing fails if the file already exists instead of overwriting it.
class NewFile : public quobel::OutputStream {
  public:
    explicit NewFile(const std::wstring& path)
        : file_(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {
        if (file_.get() == INVALID_HANDLE_VALUE)
            throw std::runtime_error("The web book could not be written: " +
                                     SystemMessage(GetLastError()));
    }
    uint64_t Size() override { return size_; }
    // size_ grows only through Append. WriteAt writes at any position without changing it.
    void Append(std::string_view bytes) override {
        WriteAt(size_, bytes);
        size_ += bytes.size();
    }
    void WriteAt(uint64_t position, std::string_view bytes) override {
        while (!bytes.empty()) {
            OVERLAPPED at{};
            at.Offset = static_cast<DWORD>(position);
            at.OffsetHigh = static_cast<DWORD>(position >> 32);
            const DWORD want =
                static_cast<DWORD>(bytes.size() > (1u << 30) ? (1u << 30) : bytes.size());
            DWORD put = 0;
            if (!WriteFile(file_.get(), bytes.data(), want, &put, &at) || put == 0)
                throw std::runtime_error("The web book could not be written: " +
                                         SystemMessage(GetLastError()));
            bytes.remove_prefix(put);
            position += put;
        }
    }
    void Close() override { file_.Close(); }

  private:
    Handle file_;
    uint64_t size_ = 0;
};

// GetModuleFileNameW returns the full buffer length when it truncates, so only n < size means the
// path is whole. The buffer doubles from MAX_PATH until the path fits.
std::wstring OwnPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) throw std::runtime_error("The program cannot find its own file.");
        if (n < path.size()) return path.substr(0, n);
        path.resize(path.size() * 2);
    }
}

// The book's name for the web book's file: the program's name without its folder and
// extension, with characters that a file name must not hold replaced.
std::wstring BookName(const std::wstring& path) {
    // Example: "C:\Books\My:Book.exe" gives "My_Book". With dot > 0, a name such as ".qbk" keeps
    // its dot. A path that ends in a slash gives "book".
    size_t slash = path.find_last_of(L"\\/");
    std::wstring name = path.substr(slash == std::wstring::npos ? 0 : slash + 1);
    size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos && dot > 0) name.resize(dot);
    for (wchar_t& c : name)
        if (c < 32 || wcschr(L"<>:\"/\\|?*", c)) c = L'_';
    return name.empty() ? L"book" : name;
}

// A new folder of this user's own under the temporary folder.
std::wstring PrivateFolder() {
    wchar_t temp[MAX_PATH + 1];
    // GetTempPathW returns the needed size when the buffer is too small, so a value above MAX_PATH
    // means the path did not fit.
    DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    if (n == 0 || n > MAX_PATH)
        throw std::runtime_error("There is no temporary folder: " + SystemMessage(GetLastError()));
    // The name combines the process id, the tick count and the attempt number. Only
    // ERROR_ALREADY_EXISTS leads to the next attempt; any other error, or 100 taken names, ends in
    // the exception below.
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        wchar_t name[64];
        swprintf(name, 64, L"Quobel-%lu-%llu-%u", GetCurrentProcessId(),
                 static_cast<unsigned long long>(GetTickCount64()), attempt);
        std::wstring folder = std::wstring(temp) + name;
        if (CreateDirectoryW(folder.c_str(), nullptr)) return folder;
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    throw std::runtime_error("No folder could be made for the book: " +
                             SystemMessage(GetLastError()));
}

// Writes to standard error when the process has a handle for it, then shows a modal message box.
// The box holds the reason under a fixed first line.
void Fail(const std::string& what) {
    const std::string text = "The book could not be opened.\n\n" + what;
    // Whoever started the program from a console sees the reason there too.
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (err && err != INVALID_HANDLE_VALUE) {
        DWORD put = 0;
        const std::string line = "QbkView: " + what + "\n";
        WriteFile(err, line.data(), static_cast<DWORD>(line.size()), &put, nullptr);
    }
    MessageBoxW(nullptr, Wide(text).c_str(), L"Quobel", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    try {
        const std::wstring self = OwnPath();
        auto file = std::make_shared<OwnFile>(self);
        // When the PE image ends where the file ends, nothing is appended to it.
        if (quobel::ExecutableImageEnd(*file) == file->Size())
            throw ContainerError(
                "This program holds no book: it is the reader that Quobel puts in front of the "
                "books it makes.");
        {
            // Every entry, numbered from 1, is verified before anything is written. The block ends
            // the reader's life before the web book is made.
            const quobel::ContainerReader book(file);
            for (size_t n = 1; n <= book.Entries().size(); ++n) book.VerifyEntry(n);
        }
        const std::wstring page = PrivateFolder() + L"\\" + BookName(self) + L".html";
        {
            // Close is called explicitly so that a failing close throws before the browser is
            // started. On the exception path the destructor closes the file without a report.
            NewFile out(page);
            quobel::WriteWebBook(*file, out);
            out.Close();
        }
        HINSTANCE opened =
            ShellExecuteW(nullptr, L"open", page.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        // ShellExecuteW reports success with a value above 32. On failure the message names the
        // written file so that it can be opened by hand.
        if (reinterpret_cast<INT_PTR>(opened) <= 32) {
            Fail("No program opens web pages on this computer. The book was written to\n" +
                 Utf8(page));
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        Fail(e.what());
        return 1;
    }
}
