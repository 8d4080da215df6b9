// A temporary folder on the host, removed with everything in it at the end of a test.
#pragma once

#include <string>

namespace quobel::test {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    // Writes a file below the folder, creating its folders; returns its full host path.
    std::string Write(const std::string& relative, const std::string& data) const;
    std::string Read(const std::string& relative) const;

  private:
    std::string path_;
};

}  // namespace quobel::test
