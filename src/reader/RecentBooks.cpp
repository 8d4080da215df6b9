// The recent-books list in the settings store.
#include "reader/RecentBooks.h"

#include <QFileInfo>

#include "platform/SettingsStore.h"

namespace qbkview {

namespace {

// Writes the list to the values "1" up to kRecentBooks and deletes any numbered value beyond the
// list's length, so a shorter list leaves no stale entries behind; any exception from the store is
// swallowed.
void Save(quobel::SettingsStore& store, const QStringList& list) {
    try {
        auto key = store.OpenKey(quobel::SettingsRoot::CurrentUser, kReaderKey, true);
        for (int i = 1; i <= kRecentBooks; ++i) {
            const std::string name = std::to_string(i);
            // For a list of three, values 1 to 3 are overwritten and values 4 to 8 are deleted
            // where they exist.
            if (i <= list.size())
                key->WriteString(name, list[i - 1].toStdString());
            else if (key->ReadString(name))
                key->DeleteValue(name);
        }
    } catch (...) {
    }
}

}  // namespace

// Empty or missing values are skipped, so gaps close up. A missing key gives an empty list, and a
// throwing store gives whatever was read before the throw.
QStringList LoadRecentBooks(quobel::SettingsStore& store) {
    QStringList list;
    try {
        auto key = store.OpenKey(quobel::SettingsRoot::CurrentUser, kReaderKey, false);
        if (!key) return list;
        for (int i = 1; i <= kRecentBooks; ++i)
            if (auto v = key->ReadString(std::to_string(i)); v && !v->empty())
                list << QString::fromStdString(*v);
    } catch (...) {
    }
    return list;
}

void AddRecentBook(quobel::SettingsStore& store, const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList list = LoadRecentBooks(store);
    // Comparing absolute paths lets two spellings of the same book match. For example, adding B to
    // [A, B, C] gives [B, A C], and a ninth path drops the oldest.
    list.removeAll(absolute);
    list.prepend(absolute);
    while (list.size() > kRecentBooks) list.removeLast();
    Save(store, list);
}

void RemoveRecentBook(quobel::SettingsStore& store, const QString& path) {
    QStringList list = LoadRecentBooks(store);
    // The store is written only when the path was actually on the list.
    if (list.removeAll(QFileInfo(path).absoluteFilePath()) > 0) Save(store, list);
}

void ClearRecentBooks(quobel::SettingsStore& store) {
    // Saving an empty list deletes every numbered value.
    Save(store, {});
}

}  // namespace qbkview
