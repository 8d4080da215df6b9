// Linux desktop integration: a .desktop entry for the program and a shared-mime-info
// package that makes ".qbp" files open with it, and the same for the reader and ".qbk" books.
#pragma once

#include <string>

namespace quobel {

inline constexpr const char* kProjectMimeType = "application/x-quobel-project";
inline constexpr const char* kBookMimeType = "application/x-quobel-book";

// $XDG_DATA_HOME when it is set to an absolute path, else $HOME/.local/share; a host path
// without trailing slash. Empty when neither variable nor the password entry gives a home.
std::string DefaultDataFolder();

// The text of quobel.desktop: the program started with the clicked file (Exec=... %f),
// registered for kProjectMimeType. The program path is quoted and escaped as the Desktop
// Entry format wants; typeName ("Quobel-" + the localised word "Project") ends the comment.
std::string ComposeDesktopEntry(const std::string& programHostPath, const std::string& typeName);

// The text of qbkview.desktop: the reader program beside quobel, for kBookMimeType.
std::string ComposeReaderDesktopEntry(const std::string& readerHostPath);

// The shared-mime-info package quobel.xml: kProjectMimeType for "*.qbp", described by
// typeName, and kBookMimeType for "*.qbk".
std::string ComposeMimePackage(const std::string& typeName);

// Writes <dataFolder>/applications/quobel.desktop, qbkview.desktop (the reader program
// qbkview in the folder of programHostPath) and <dataFolder>/mime/packages/quobel.xml
// where they are missing or differ, each through a temporary file renamed over the target;
// identical files are left alone. After a write, update-desktop-database or
// update-mime-database is run on the folder when it is on PATH. Failures are ignored; the
// result tells whether both files now hold the wanted text. Never throws.
bool RegisterDesktopEntry(const std::string& dataFolder, const std::string& programHostPath,
                          const std::string& typeName);

// True when the program at programHostPath was installed with its desktop files: it lies in
// P/lib/quobel/ and P/share/applications/quobel.desktop exists (a package or
// `cmake --install` put them there). Such a program writes none into the user's home.
bool InstalledWithDesktopFiles(const std::string& programHostPath);

}  // namespace quobel
