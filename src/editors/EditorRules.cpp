// The editors' widget-free rules (see EditorRules.h).
#include "editors/EditorRules.h"

#include <array>

#include "model/Texts.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/Strings.h"

namespace quobel {

namespace {

// Trims the path and resolves it to a full path before asking fs. Any exception counts as a
// missing file, so checks 1 and 6 fail instead of throwing.
bool Exists(const std::string& path, FileSystem& fs) {
    try {
        return fs.FileExists(FullPath(Trim(path)));
    } catch (const std::exception&) {
        return false;  // an unmapped drive or a malformed name is a missing file
    }
}

// Whether the folder that would hold the output exists (an empty path is checked before).
bool OutputFolderExists(const std::string& path, FileSystem& fs) {
    // Only the folder part of the resolved path has to exist. For example, "out/book.exe" passes
    // when "out" exists, even if the file does not.
    try {
        return fs.DirectoryExists(ExtractFilePath(FullPath(Trim(path))));
    } catch (const std::exception&) {
        return false;
    }
}

// index is a position in EditorChecks(), so the cases must stay in the same order as that table.
// An index without a case passes. The brand-mark checks 5 to 7 only apply while brandMarkEnabled
// is set; with it off they all pass.
bool Fails(size_t index, const EditorInput& in, FileSystem& fs) {
    switch (index) {
        case 0:
            return Trim(in.startFile).empty();
        case 1:
            return !Exists(in.startFile, fs);
        case 2:
            return !IsStartPageName(in.startFile);
        case 3:
            return Trim(in.outputFile).empty();
        case 4:
            return !OutputFolderExists(in.outputFile, fs);
        case 5:
            return in.brandMarkEnabled && Trim(in.brandMarkFile).empty();
        case 6:
            return in.brandMarkEnabled && !Exists(in.brandMarkFile, fs);
        case 7:
            return in.brandMarkEnabled && !IsBrandMarkImageName(in.brandMarkFile);
        case 8:
            return in.passwordOn && Trim(in.password).empty();
    }
    return false;
}

// The accepted entries are upper case and include their dot, because the upper-cased extension of
// the trimmed path is compared with them exactly.
bool HasExtension(const std::string& path, std::initializer_list<const char*> accepted) {
    const std::string ext = UpperAscii(ExtractFileExt(Trim(path)));
    for (const char* a : accepted)
        if (ext == a) return true;
    return false;
}

}  // namespace

// Built once and shared by every caller. Its order decides which message wins, and it must match
// the case numbers in Fails.
const std::vector<EditorCheck>& EditorChecks() {
    static const std::vector<EditorCheck> checks = {
        {2, OptionsTab::StartOutput, TextId::StartFileFirst},
        {2, OptionsTab::StartOutput, TextId::StartFileMissing},
        {2, OptionsTab::StartOutput, TextId::StartFileNotPage},
        {3, OptionsTab::StartOutput, TextId::OutputFileFirst},
        {3, OptionsTab::StartOutput, TextId::OutputFolderMissing},
        {5, OptionsTab::Window, TextId::BrandMarkFirst},
        {5, OptionsTab::Window, TextId::BrandMarkMissing},
        {5, OptionsTab::Window, TextId::BrandMarkNotImage},
        {8, OptionsTab::Restrictions, TextId::EnterStartPassword},
    };
    return checks;
}

// Returns the first failure in table order. An empty start file therefore reports StartFileFirst
// and never StartFileMissing, because check 0 comes first.
std::optional<EditorCheck> FirstFailedCheck(const EditorInput& in, FileSystem& fs) {
    const auto& checks = EditorChecks();
    for (size_t i = 0; i < checks.size(); ++i)
        if (Fails(i, in, fs)) return checks[i];
    return std::nullopt;
}

// Only the checks of one wizard page run, still in table order. Page 5, for example, runs checks 5
// to 7, and a page with no entries always passes.
std::optional<EditorCheck> FailedPageCheck(int page, const EditorInput& in, FileSystem& fs) {
    const auto& checks = EditorChecks();
    for (size_t i = 0; i < checks.size(); ++i)
        if (checks[i].wizardPage == page && Fails(i, in, fs)) return checks[i];
    return std::nullopt;
}

// Picks the two output checks by their text id, so it stays correct if their positions in the
// table move.
std::optional<EditorCheck> FailedOutputCheck(const EditorInput& in, FileSystem& fs) {
    const auto& checks = EditorChecks();
    for (size_t i = 0; i < checks.size(); ++i)
        if ((checks[i].textId == TextId::OutputFileFirst ||
             checks[i].textId == TextId::OutputFolderMissing) &&
            Fails(i, in, fs))
            return checks[i];
    return std::nullopt;
}

// The border may be used only when the window is maximized, and the close button only when it is
// maximized without a border. For example, maximized with a border gives {true, false,
// specialSize}.
WindowEnables WindowControlEnables(bool maximized, bool withBorder, bool specialSize) {
    return {maximized, maximized && !withBorder, specialSize};
}

// A dot only counts if it comes after the last \, / or :. So "a.b/c" stays whole, while
// "a.b/c.htm" becomes "a.b/c".
std::string WithoutExtension(const std::string& pathIn) {
    const std::string path = Trim(pathIn);
    const size_t nameStart = path.find_last_of("\\/:");
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (nameStart != std::string::npos && dot < nameStart))
        return path;
    return path.substr(0, dot);
}

std::string WithOutputExtension(const std::string& path, OutputKind kind) {
    // An empty path stays empty, so the check for a missing output file still speaks.
    if (Trim(path).empty()) return std::string();
    // OutputKind::Container takes the last branch. For example, "book.html" with Exe becomes
    // "book.exe".
    const char* extension = kind == OutputKind::Exe       ? ".exe"
                            : kind == OutputKind::WebBook ? ".html"
                                                          : ".qbk";
    return WithoutExtension(path) + extension;
}

bool IsStartPageName(const std::string& path) {
    return HasExtension(path, {".HTM", ".HTML"});
}

bool IsBrandMarkImageName(const std::string& path) {
    return HasExtension(path, {".GIF", ".JPG", ".JPEG", ".BMP"});
}

// The filter text is a description, then "|", then the patterns, separated by ";".
std::string StartFileFilter(const Texts& texts) {
    return "HTML-" + texts.Text(TextId::Files) + " (*.htm; *.html)|*.HTM;*.HTML";
}

std::string OutputFileFilter(const Texts& texts, OutputKind kind) {
    switch (kind) {
        case OutputKind::Exe:
            return "Exe-" + texts.Text(TextId::Files) + " (*.exe)|*.exe";
        case OutputKind::WebBook:
            return "HTML-" + texts.Text(TextId::Files) + " (*.html)|*.html";
        case OutputKind::Container:
            break;
    }
    return "Qbk-" + texts.Text(TextId::Files) + " (*.qbk)|*.qbk";
}

std::string BrandMarkFilter(const Texts& texts) {
    return texts.Text(TextId::ImageFiles) +
           " (*.gif; *.jpg; *.jpeg; *.bmp)|*.gif;*.jpg;*.jpeg;*.bmp";
}

// The trimmed source is placed into the IMG tag unchanged.
std::string BrandMarkPage(const std::string& imageSource) {
    return "<HTML><BODY><IMG SRC=\"" + Trim(imageSource) +
           "\" BORDER=0 WIDTH=40 HEIGHT=25></BODY></HTML>";
}

std::string DecimalForDisplay(const std::string& stored) {
    const std::string t = Trim(stored);
    // Trimmed text that is not all digits is returned as it is.
    if (!AllDigits(t)) return t;  // not a number: shown as it is, nothing lost
    const size_t first = t.find_first_not_of('0');
    // Leading zeros are dropped and all zeros become "0". For example, " 0042" gives "42" and
    // "000" gives "0".
    return first == std::string::npos ? "0" : t.substr(first);
}

std::string OptionsHelpAnchor(OptionsTab tab) {
    static const std::array<const char*, 4> anchors = {
        "laschestartausgabedatei", "laschefenster", "lascheeinschraenkungen", "laschedateitypen"};
    // The enum values 0 to 3 index the array directly, so both must keep the same order.
    return anchors[static_cast<size_t>(tab)];
}

std::string WizardHelpAnchor(int page) {
    static const std::array<const char*, 10> anchors = {
        "willkommen",       "startdatei",    "ausgabedatei", "fenster", "leisten",
        "einschraenkungen", "volltextsuche", "passwort",     "sprache", "letzterschritt"};
    // Pages outside 1 to 10 give an empty anchor. Page 1 maps to index 0.
    if (page < 1 || page > 10) return std::string();
    return anchors[static_cast<size_t>(page - 1)];
}

}  // namespace quobel
