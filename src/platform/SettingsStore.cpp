/*
 * Keeps registry-like settings in one text file per root, made of bracketed key lines each
 * followed by "name"="value" lines. Each key operation loads the whole file again, and each change
 * saves the whole file again, so a key object caches nothing and sees changes made through other
 * keys. Key names are upper-cased by both OpenKey and Load, so they compare without case, while
 * value names keep their case.
 */
#include "platform/SettingsStore.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/HostFileSystem.h"
#include "platform/Strings.h"

namespace quobel {

namespace {

// Values and key names are written escaped so that any byte round-trips on one line.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            // ']' is escaped so that a key name cannot close its bracket early, and '"' so that a
            // name or value cannot close its quotes. Newlines are escaped so that each entry stays
            // on one line.
            case ']':
                out += "\\]";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Reads an escaped text up to the unescaped terminator; advances pos past it.
std::string Unescape(const std::string& line, size_t& pos, char terminator) {
    std::string out;
    while (pos < line.size() && line[pos] != terminator) {
        char c = line[pos++];
        // Any other escaped character stands for itself, so "\\", "\"" and "\]" give back a
        // backslash, a quote and a bracket. A backslash at the very end of the line is kept as it
        // is.
        if (c == '\\' && pos < line.size()) {
            char e = line[pos++];
            out += e == 'n' ? '\n' : e == 'r' ? '\r' : e;
        } else {
            out += c;
        }
    }
    // This steps past the terminator. When the line has no terminator, pos stays at the end, and
    // Load then finds no '=' after the name.
    if (pos < line.size()) ++pos;
    return out;
}

// Holds only the store, the root and the upper-cased key. Each call reloads the file, so a key
// whose section has since vanished reads as empty, and WriteString brings the section back.
class FileKey : public SettingsKey {
  public:
    FileKey(const FileSettingsStore* store, SettingsRoot root, std::string key)
        : store_(store), root_(root), key_(std::move(key)) {}
    std::optional<std::string> ReadString(const std::string& name) override {
        auto contents = store_->Load(root_);
        auto k = contents.find(key_);
        if (k == contents.end()) return std::nullopt;
        auto v = k->second.find(name);
        if (v == k->second.end()) return std::nullopt;
        return v->second;
    }
    void WriteString(const std::string& name, const std::string& value) override {
        auto contents = store_->Load(root_);
        contents[key_][name] = value;
        store_->Save(root_, contents);
    }
    void DeleteValue(const std::string& name) override {
        auto contents = store_->Load(root_);
        auto k = contents.find(key_);
        // Nothing is saved when the key or the value is missing, so deleting an absent value never
        // rewrites the file.
        if (k == contents.end() || !k->second.erase(name)) return;
        store_->Save(root_, contents);
    }

  private:
    const FileSettingsStore* store_;
    SettingsRoot root_;
    std::string key_;
};

}  // namespace

FileSettingsStore::FileSettingsStore(std::string folder) : folder_(std::move(folder)) {}

std::string FileSettingsStore::DefaultFolder() {
    if (const char* d = std::getenv("QUOBEL_CONFIG_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/quobel";
    const char* home = std::getenv("HOME");
    // /tmp stands in when HOME is unset or empty.
    return std::string(home && *home ? home : "/tmp") + "/.config/quobel";
}

const char* FileSettingsStore::RootName(SettingsRoot root) {
    switch (root) {
        case SettingsRoot::LocalMachine:
            return "HKEY_LOCAL_MACHINE";
        case SettingsRoot::CurrentUser:
            return "HKEY_CURRENT_USER";
        case SettingsRoot::ClassesRoot:
            return "HKEY_CLASSES_ROOT";
    }
    return "";
}

// A missing or unreadable file gives empty contents, because getline fails at once. The "; "
// heading, blank lines and lines before the first key are ignored. A value line is dropped unless
// its name is followed directly by =". A repeated key merges its values, and a later value of the
// same name wins.
FileSettingsStore::Contents FileSettingsStore::Load(SettingsRoot root) const {
    Contents contents;
    std::ifstream in(folder_ + "/" + RootName(root) + ".reg", std::ios::binary);
    std::string line, key;
    bool inKey = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A lone "[" is too short to count as a key line. contents[key] records the key even when
        // it has no values.
        if (line.size() >= 2 && line[0] == '[') {
            size_t pos = 1;
            key = UpperAscii(Unescape(line, pos, ']'));
            contents[key];
            inKey = true;
        } else if (inKey && !line.empty() && line[0] == '"') {
            size_t pos = 1;
            std::string name = Unescape(line, pos, '"');
            if (pos < line.size() && line[pos] == '=' && pos + 1 < line.size() &&
                line[pos + 1] == '"') {
                pos += 2;
                contents[key][name] = Unescape(line, pos, '"');
            }
        }
    }
    return contents;
}

void FileSettingsStore::Save(SettingsRoot root, const Contents& contents) const {
    std::ostringstream text;
    text << "; Quobel settings, " << RootName(root) << "\n";
    for (const auto& [key, values] : contents) {
        text << "\n[" << Escape(key) << "]\n";
        for (const auto& [name, value] : values)
            text << '"' << Escape(name) << "\"=\"" << Escape(value) << "\"\n";
    }
    // Create the folder chain; the file itself is replaced in one step.
    std::error_code ec;
    // The error code is collected and not checked here, so a folder that could not be made is met
    // only by the write below.
    std::filesystem::create_directories(folder_, ec);
    HostFileSystem fs;
    fs.WriteFileAtomically(folder_ + "/" + RootName(root) + ".reg", text.str());
}

// With create, a missing key is saved at once as an empty section, so it exists afterwards even
// without values. An existing key causes no write.
std::unique_ptr<SettingsKey> FileSettingsStore::OpenKey(SettingsRoot root, const std::string& key,
                                                        bool create) {
    std::string k = UpperAscii(key);
    auto contents = Load(root);
    if (!contents.count(k)) {
        if (!create) return nullptr;
        contents[k];
        Save(root, contents);
    }
    return std::make_unique<FileKey>(this, root, k);
}

}  // namespace quobel
