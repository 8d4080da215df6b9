/*
 * Checks the path and string helpers against tables of inputs. FullPath resolves a path against a
 * base folder by the Windows full-path rules, and host paths map onto drive Z. The Extract helpers
 * split a path into folder, name, extension and drive, and RelativePath rewrites a path against a
 * base folder. The ASCII helpers change only ASCII letters. Each table test loops over its rows
 * and streams the row's input into the failure message, so a failing row names itself.
 */
#include <gtest/gtest.h>

#include "platform/Paths.h"
#include "platform/Strings.h"

namespace quobel {
namespace {

// One row of the FullPath table: the path as given, the folder it is resolved against, and the
// full path expected.
struct FullPathCase {
    const char* path;
    const char* base;
    const char* expected;
};

TEST(FullPathTest, FollowsTheWindowsFullPathRule) {
    // The rows cover relative, rooted, drive-relative, UNC and empty paths. For example,
    // "..\\a.htm" on C:\web\site drops "site" and gives C:\web\a.htm. A rooted "\\img" takes only
    // the base's drive, and an empty path yields the base itself with no separator added.
    const FullPathCase cases[] = {
        {"index.htm", "C:\\web\\site", "C:\\web\\site\\index.htm"},
        {"index.htm", "C:\\web\\site\\", "C:\\web\\site\\index.htm"},
        {"..\\a.htm", "C:\\web\\site", "C:\\web\\a.htm"},
        {"../../../../a.htm", "C:\\web\\site", "C:\\a.htm"},  // ".." never climbs above the root
        {"C:\\..\\..", "C:\\web", "C:\\"},
        {"\\img\\x.gif", "C:\\web\\site", "C:\\img\\x.gif"},  // rooted: the base's drive
        {"/img/x.gif", "Z:\\home\\a", "Z:\\img\\x.gif"},
        {"D:\\x\\y", "C:\\web", "D:\\x\\y"},
        {"D:x", "C:\\web", "D:\\x"},                   // drive-relative on another drive
        {"c:x", "C:\\web\\site", "C:\\web\\site\\x"},  // drive-relative on the base's drive
        {"a/./b/../c.htm", "C:\\web", "C:\\web\\a\\c.htm"},
        {"a\\\\b", "C:\\web", "C:\\web\\a\\b"},
        {"sub\\", "C:\\web", "C:\\web\\sub\\"},  // a trailing separator stays
        {"file.", "C:\\web", "C:\\web\\file"},   // trailing dots and blanks are dropped
        {"name .htm ", "C:\\web", "C:\\web\\name .htm"},
        // A name before a separator loses one trailing period, but two or more make it
        // another name; only the last name loses them all.
        {"a.\\b", "C:\\web", "C:\\web\\a\\b"},
        {"a..\\b", "C:\\web", "C:\\web\\a..\\b"},
        {"...\\b", "C:\\web", "C:\\web\\...\\b"},
        {"'..\\b", "C:\\web", "C:\\web\\'..\\b"},
        {"\\\"../iter/x.html\\\"", "C:\\web", "C:\\\"..\\iter\\x.html\\\""},  // rooted
        {"a../", "C:\\web", "C:\\web\\a..\\"},
        {"b\\a..", "C:\\web", "C:\\web\\b\\a"},
        {"b\\...", "C:\\web", "C:\\web\\b"},
        {"C:\\", "Z:\\", "C:\\"},
        {"\\\\server\\share\\x\\..\\y", "C:\\web", "\\\\server\\share\\y"},
        {"Pics\\Logo.GIF", "C:\\Web", "C:\\Web\\Pics\\Logo.GIF"},  // case is kept
        {"", "C:\\web\\site", "C:\\web\\site"},
    };
    // EXPECT_EQ goes on to the next row after a mismatch, so the streamed path and base tell which
    // rows failed.
    for (const auto& c : cases)
        EXPECT_EQ(FullPath(c.path, c.base), c.expected) << c.path << " on " << c.base;
}

TEST(FullPathTest, HostPathsLandOnDriveZ) {
    // A host path that begins with '/' lands on drive Z with its slashes turned into backslashes.
    // A relative one is returned unchanged, slashes included.
    EXPECT_EQ(HostToWindows("/home/a/site/index.htm"), "Z:\\home\\a\\site\\index.htm");
    EXPECT_EQ(FullPath("/home/a/site/index.htm", "Z:\\tmp"), "Z:\\home\\a\\site\\index.htm");
    EXPECT_EQ(HostToWindows("relative/x"), "relative/x");
    // Only the drive prefix is compared, since the rest of the current directory depends on where
    // the test runs.
    EXPECT_EQ(CurrentDirectory().substr(0, 3), "Z:\\");
}

// ExtractFilePath keeps the trailing separator or colon, so folder plus name gives back the path.
// The drive of a UNC path is its server and share. The extension is taken from the last name only,
// so "C:\A.B\NOEXT" has none.
TEST(PathPartsTest, SplitsAtBackslashSlashAndColon) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* ext;
        const char* drive;
    } cases[] = {
        {"C:\\WEB\\INDEX.HTM", "C:\\WEB\\", "INDEX.HTM", ".HTM", "C:"},
        {"C:FILE.TXT", "C:", "FILE.TXT", ".TXT", "C:"},
        {"C:\\A.B\\NOEXT", "C:\\A.B\\", "NOEXT", "", "C:"},
        {"archive.tar.gz", "", "archive.tar.gz", ".gz", ""},
        {"\\\\srv\\share\\a.htm", "\\\\srv\\share\\", "a.htm", ".htm", "\\\\srv\\share"},
        {"dir/", "dir/", "", "", ""},
    };
    // Each row checks all four helpers on the same path, streaming the path so a failure names its
    // row.
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
        EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
        EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
        EXPECT_EQ(ExtractFileDrive(c.path), c.drive) << c.path;
    }
}

TEST(RelativePathTest, ClimbsFromTheBaseFolderAndDescendsToThePath) {
    const struct {
        const char* base;
        const char* path;
        const char* expected;
    } cases[] = {
        {"C:\\WEB\\", "C:\\WEB\\SUB\\notes.pdf", "SUB\\notes.pdf"},
        {"C:\\WEB\\", "C:\\WEB\\notes.pdf", "notes.pdf"},
        {"C:\\WEB\\", "C:\\docs\\notes.pdf", "..\\docs\\notes.pdf"},
        {"C:\\WEB\\A\\B\\", "C:\\WEB\\C\\x.htm", "..\\..\\C\\x.htm"},
        {"C:\\WEB\\", "c:\\web\\Sub\\a.htm", "Sub\\a.htm"},  // folders compare without case
        {"C:\\WEB\\", "D:\\x\\y.htm", "D:\\x\\y.htm"},       // another drive: unchanged
    };
    for (const auto& c : cases) EXPECT_EQ(RelativePath(c.base, c.path), c.expected) << c.path;
}

TEST(StringsTest, CaseChangesTouchOnlyAsciiLetters) {
    // Bytes above 0x7F pass through both conversions unchanged, so the result does not depend on
    // any code page.
    EXPECT_EQ(UpperAscii("abz\xe4\xfc-9"), "ABZ\xe4\xfc-9");
    EXPECT_EQ(LowerAscii("ABZ\xc4\xdc"), "abz\xc4\xdc");
    EXPECT_EQ(Trim("\t a b \r\n"), "a b");
    // FormatText fills each %s in turn from the list. FindNoCase gives the match's offset, 3 here.
    EXPECT_EQ(FormatText("File '%s' and %s", {"x", "y"}), "File 'x' and y");
    EXPECT_EQ(FindNoCase("5; url=x", "URL"), 3u);
}

}  // namespace
}  // namespace quobel
