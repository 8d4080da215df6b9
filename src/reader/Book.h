// What the reader takes from a container without any window: the presentation options of
// its settings block, the help argument, which entry a help topic names, the content type
// of an entry, and a safe file name for an entry opened by another program.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "build/Container.h"

namespace qbkview {

struct BookSettings {
    int language = 0;  // 0 English ... 11 Turkish
    bool languageMenu = false;
    int windowMode = 2;  // 0 standard size, 1 maximized, 2 width x height
    bool border = true;
    bool extraCloseButton = false;
    int width = 750, height = 540;
    bool fixedBorder = false;
    bool menuBar = true, navBar = true, statusBar = true;
    bool noCopy = false, noPrint = false, noSearch = false;
    bool fullTextSearch = false;
    std::string searchTargetFrame;
    bool noExternalLinks = false, noKeyCombinations = false, noSaveImage = true,
         noPrintScreen = false;
    bool startPasswordOn = false;
    std::string startPassword;
    bool endPasswordOn = false;
    std::string endPassword;
    bool openWithoutAsking = false;
    size_t startEntry = 2;
};

// The block as the build writes it (several flags are inverted there; here every bool
// says what it names). Values that make no sense fall back to the new-project defaults.
BookSettings ParseBookSettings(std::string_view block);

// "!1|2|3|TOPIC#ANCHOR": the numbers before the last "|" are reserved and ignored.
struct HelpRequest {
    std::string topic;
    std::string anchor;  // without "#"
};
std::optional<HelpRequest> ParseHelpArgument(std::string_view arg);
// The entry (from 1) named TOPIC<topic>.HTM or .HTML regardless of case, or 0.
size_t TopicEntry(const std::vector<quobel::ContainerEntry>& entries, std::string_view topic);

// The content type an entry is served with, from its name's extension.
std::string ContentTypeOfEntry(std::string_view name);
// True for what the engine shows itself (pages, style sheets, images, scripts, text);
// entries of other types are handed to the desktop's program.
bool ShownByEngine(std::string_view name);
// True for the extra files the desktop may be handed (after the person's click): documents
// and media by their real extension, never programs, scripts, desktop entries or archives.
bool OpenableExtra(std::string_view name);
// A file name for entry n that stays inside a folder and never names a program:
// "NNNN-" + the name's letters, digits, "-", "_" and "." (no leading dot).
std::string SafeEntryFileName(size_t n, std::string_view name);

}  // namespace qbkview
