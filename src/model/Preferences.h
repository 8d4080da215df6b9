// What the program keeps between runs in the settings store: the interface language, the
// five most recent projects, and the association of ".qbp" files with the program.
// Every store failure is ignored: the program goes on with what it has.
#pragma once

#include <string>
#include <vector>

namespace quobel {

class SettingsStore;

inline constexpr const char* kProgramKey = "Software\\Orvanto\\Quobel";
inline constexpr size_t kRecentCount = 5;

// 1 (German) when the stored value is "Deutsch" (any case, blanks around), else 0.
int ReadUiLanguage(SettingsStore& store);
// Stores "English" for choice 0, "Deutsch" for choice 1; other choices write nothing.
void WriteUiLanguage(SettingsStore& store, int choice);

// Values "1" to "5", trimmed; missing numbers close up.
std::vector<std::string> LoadRecentProjects(SettingsStore& store);
// Writes the entries as "1".."n" and deletes the values after them.
void SaveRecentProjects(SettingsStore& store, const std::vector<std::string>& list);
// Puts fileName (lower-cased, trimmed) on top; a full list first drops its last entry.
void AddRecentProject(std::vector<std::string>& list, const std::string& fileName);
// The menu caption of a path: with three or more separators ("\\", or "/" in a path without
// "\\"), the part up to the second one, "..", and the part from the last one on.
std::string ShortenRecentCaption(const std::string& path);

// Writes the four association keys; typeName is "Quobel-" + the localised word "Project".
void RegisterFileAssociation(SettingsStore& store, const std::string& programFile,
                             const std::string& typeName);

}  // namespace quobel
