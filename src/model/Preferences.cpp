/*
 * Reads and writes the program's entries in the settings store: the interface language under the
 * local-machine root, the recent-project list under the current-user root, and the ".qbp"
 * association under the classes root. The recent list lives in memory as a vector, is changed with
 * AddRecentProject, and is written back whole with SaveRecentProjects.
 */
#include "model/Preferences.h"

#include <algorithm>

#include "platform/SettingsStore.h"
#include "platform/Strings.h"

namespace quobel {

int ReadUiLanguage(SettingsStore& store) {
    try {
        auto key = store.OpenKey(SettingsRoot::LocalMachine, kProgramKey, false);
        if (!key) return 0;
        auto v = key->ReadString("Language");
        return v && UpperAscii(Trim(*v)) == "DEUTSCH" ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

void WriteUiLanguage(SettingsStore& store, int choice) {
    try {
        auto key = store.OpenKey(SettingsRoot::LocalMachine, kProgramKey, true);
        if (choice == 0) key->WriteString("Language", "English");
        if (choice == 1) key->WriteString("Language", "Deutsch");
    } catch (...) {
    }
}

std::vector<std::string> LoadRecentProjects(SettingsStore& store) {
    std::vector<std::string> list;
    try {
        auto key = store.OpenKey(SettingsRoot::CurrentUser, kProgramKey, false);
        if (!key) return list;
        // Entries are only trimmed here; lower-casing happens in AddRecentProject.
        for (size_t i = 1; i <= kRecentCount; ++i)
            if (auto v = key->ReadString(std::to_string(i))) list.push_back(Trim(*v));
    } catch (...) {
    }
    return list;
}

void SaveRecentProjects(SettingsStore& store, const std::vector<std::string>& list) {
    try {
        auto key = store.OpenKey(SettingsRoot::CurrentUser, kProgramKey, true);
        for (size_t i = 1; i <= kRecentCount; ++i) {
            if (i <= list.size())
                key->WriteString(std::to_string(i), list[i - 1]);
            else if (key->ReadString(std::to_string(i)))
                key->DeleteValue(std::to_string(i));
        }
    } catch (...) {
    }
}

void AddRecentProject(std::vector<std::string>& list, const std::string& fileName) {
    std::string name = Trim(LowerAscii(fileName));
    if (list.size() >= kRecentCount) list.pop_back();
    // The comparison ignores case, so an entry that differs from the new name only in case is
    // removed rather than kept twice.
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const std::string& e) { return EqualsNoCase(e, name); });
    if (it != list.end()) list.erase(it);
    list.insert(list.begin(), name);
}

std::string ShortenRecentCaption(const std::string& path) {
    const char sep = path.find('\\') == std::string::npos ? '/' : '\\';
    // Example: "C:\a\b\c\x.qbp" has four separators, so the caption is "C:\a\" + ".." + "\x.qbp",
    // giving "C:\a\..\x.qbp".
    if (std::count(path.begin(), path.end(), sep) < 3) return path;
    size_t first = path.find(sep);
    size_t second = path.find(sep, first + 1);
    size_t last = path.rfind(sep);
    return path.substr(0, second + 1) + ".." + path.substr(last);
}

void RegisterFileAssociation(SettingsStore& store, const std::string& programFile,
                             const std::string& typeName) {
    try {
        // The empty value name writes each key's unnamed value; an exception part-way through
        // leaves the keys before it written.
        store.OpenKey(SettingsRoot::ClassesRoot, ".qbp", true)->WriteString("", "Quobel");
        store.OpenKey(SettingsRoot::ClassesRoot, "Quobel", true)->WriteString("", typeName);
        store.OpenKey(SettingsRoot::ClassesRoot, "Quobel\\DefaultIcon", true)
            ->WriteString("", programFile + ",0");
        // The shell replaces "%1" with the name of the file being opened.
        store.OpenKey(SettingsRoot::ClassesRoot, "Quobel\\Shell\\Open\\Command", true)
            ->WriteString("", programFile + " \"%1\"");
    } catch (...) {
    }
}

}  // namespace quobel
