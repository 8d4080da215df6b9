// What the reader remembers of each book between runs: the zoom, whether the page list is
// shown, and the last page with its scroll position. A book is known by its content (its
// settings and file table), not by its path, so a copy or a renamed file is the same book and
// a rebuilt one with other pages is another. Kept in the settings store beside the program's
// other settings, for the 200 books opened last; store failures are ignored.
#pragma once

#include <map>
#include <memory>
#include <string>

namespace quobel {
class ContainerReader;
class SettingsStore;
}  // namespace quobel

namespace qbkview {

inline constexpr const char* kReaderBooksKey = "Software\\Orvanto\\Quobel\\Reader\\Books";
inline constexpr size_t kRememberedBooks = 200;

struct BookPlace {
    size_t entry = 0;  // 0: nothing remembered
    double scrollX = 0, scrollY = 0;
};

class BookMemory {
  public:
    BookMemory(std::shared_ptr<quobel::SettingsStore> store, const quobel::ContainerReader& book);
    // 32 hexadecimal digits of a SHA-256 of the settings block and every entry's name,
    // checksum and length.
    static std::string KeyOf(const quobel::ContainerReader& book);
    const std::string& Key() const { return key_; }

    double Zoom() const;  // 1 when nothing is remembered
    void SetZoom(double factor);
    bool PageList() const;
    void SetPageList(bool shown);
    BookPlace Place() const;
    void SetPlace(const BookPlace& place);

  private:
    double Number(const std::string& field, double fallback) const;
    void Set(const std::string& field, const std::string& value);

    std::shared_ptr<quobel::SettingsStore> store_;
    std::string key_;
    std::map<std::string, std::string> fields_;  // "zoom", "pages", "entry", "x", "y"
};

}  // namespace qbkview
