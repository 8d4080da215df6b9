// The settings store that stands in for the registry: three roots, keys named by
// backslash paths (compared without case), string values ("" is a key's default value).
// The file implementation keeps one file per root in a folder.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace quobel {

enum class SettingsRoot { LocalMachine, CurrentUser, ClassesRoot };

class SettingsKey {
  public:
    virtual ~SettingsKey() = default;
    virtual std::optional<std::string> ReadString(const std::string& name) = 0;
    // Throws std::runtime_error when the store cannot be written.
    virtual void WriteString(const std::string& name, const std::string& value) = 0;
    virtual void DeleteValue(const std::string& name) = 0;
};

class SettingsStore {
  public:
    virtual ~SettingsStore() = default;
    // Opens a key; without create, a missing key gives nullptr. Throws on a store failure.
    virtual std::unique_ptr<SettingsKey> OpenKey(SettingsRoot root, const std::string& key,
                                                 bool create) = 0;
};

// One text file per root ("HKEY_CURRENT_USER.reg" and so on) in folder; every write
// replaces the file through a temporary file.
class FileSettingsStore : public SettingsStore {
  public:
    explicit FileSettingsStore(std::string folder);
    // $QUOBEL_CONFIG_DIR, else $XDG_CONFIG_HOME/quobel, else ~/.config/quobel.
    static std::string DefaultFolder();

    std::unique_ptr<SettingsKey> OpenKey(SettingsRoot root, const std::string& key,
                                         bool create) override;

    // key (upper-cased) -> (value name -> value); a key with no values is still a key.
    using Contents = std::map<std::string, std::map<std::string, std::string>>;
    Contents Load(SettingsRoot root) const;
    void Save(SettingsRoot root, const Contents& contents) const;
    static const char* RootName(SettingsRoot root);

  private:
    std::string folder_;
};

}  // namespace quobel
