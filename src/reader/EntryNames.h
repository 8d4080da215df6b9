// How the reader shows what a book's file table names: entry names, and messages about
// entries that carry them. The table's bytes are UTF-8 in books built here and Windows-1252
// in older ones, so UTF-8 is taken when the bytes are valid UTF-8 and Windows-1252 otherwise;
// control characters become "_" so that nothing hides a name's real end.
#pragma once

#include <QString>
#include <string_view>

#include "build/Container.h"

namespace qbkview {

// A text from the file table (a name, or a message that quotes names) for the screen.
QString ShownBookText(std::string_view bytes);
QString ShownEntryName(std::string_view name);
// "Entry 7 (LOGO.GIF)" with the name shown as above.
QString ShownEntryLabel(size_t n, const quobel::ContainerEntry& entry);

}  // namespace qbkview
