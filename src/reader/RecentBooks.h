// The books opened last, for File > Open Recent: up to eight absolute paths, the newest first,
// kept in the settings store as values "1" to "8" of the reader's key (as the authoring
// program keeps its recent projects). Store failures are ignored.
#pragma once

#include <QString>
#include <QStringList>

namespace quobel {
class SettingsStore;
}

namespace qbkview {

inline constexpr const char* kReaderKey = "Software\\Orvanto\\Quobel\\Reader";
inline constexpr int kRecentBooks = 8;

QStringList LoadRecentBooks(quobel::SettingsStore& store);
// Puts path (made absolute) on top; the same book further down and the ninth go.
void AddRecentBook(quobel::SettingsStore& store, const QString& path);
void RemoveRecentBook(quobel::SettingsStore& store, const QString& path);
void ClearRecentBooks(quobel::SettingsStore& store);

}  // namespace qbkview
