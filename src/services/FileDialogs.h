// Open and save dialogs as a service. Filters are written as the windows name them
// ("Description (*.a;*.b)|*.a;*.b"); names come and go in Windows form.
#pragma once
#include <optional>
#include <string>

class QWidget;

namespace quobel {

class FileDialogs {
  public:
    virtual ~FileDialogs() = default;
    // A file that exists, or nothing when the author cancels.
    virtual std::optional<std::string> OpenFile(QWidget* parent, const std::string& filter,
                                                const std::string& initialName) = 0;
    // A name in an existing folder (no overwrite prompt), or nothing.
    virtual std::optional<std::string> SaveFile(QWidget* parent, const std::string& filter,
                                                const std::string& initialName) = 0;
};

class HostFileSystem;

class QtFileDialogs : public FileDialogs {
  public:
    explicit QtFileDialogs(HostFileSystem& fs) : fs_(fs) {}
    std::optional<std::string> OpenFile(QWidget* parent, const std::string& filter,
                                        const std::string& initialName) override;
    std::optional<std::string> SaveFile(QWidget* parent, const std::string& filter,
                                        const std::string& initialName) override;

  private:
    HostFileSystem& fs_;
};

// "Projects (*.qbp)|*.qbp" as Qt writes a filter: "Projects (*.qbp)".
std::string QtFilter(const std::string& filter);

}  // namespace quobel
