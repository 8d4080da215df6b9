// The pieces of the crawl that need no site: escapes, URL-to-path, the type list, the
// reports' texts.
#include <gtest/gtest.h>

#include "build/ErrorReports.h"
#include "build/PageScanner.h"
#include "build/TypeList.h"
#include "model/Texts.h"
#include "platform/Errors.h"

namespace quobel {
namespace {

// The cases trace the decoder's edges: in "a%2541.htm" the "%25" becomes "%", and the resulting
// "%41" is decoded again to "A", giving "aA.htm". A "%" in the first position, or too near the
// end, stays as it is.
TEST(UrlToPathTest, DecodesAndTurnsUrlsIntoPaths) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"my%20page.htm", "my page.htm"},
        {"%41.htm", "%41.htm"},    // "%" in the first position stops decoding
        {"a%zz.htm", "a%zz.htm"},  // not hexadecimal: the rest stays
        {"a%2541.htm", "aA.htm"},  // a decoded "%" is decoded again
        {"ab%4", "ab%4"},          // too close to the end
        {"a%4a%4A", "aJJ"},
        {"file:///C|/Site/Index.htm", "c:\\site\\index.htm"},
        {"file://server/x.htm", "server\\x.htm"},
        {"Pics/Logo.GIF", "pics\\logo.gif"},
        {"Pics\\Logo.GIF", "Pics\\Logo.GIF"},  // without "/" the case stays
    };
    for (const auto& c : cases) EXPECT_EQ(UrlToPath(c.in), c.out) << c.in;
}

// The expected list is the seven defaults followed by each type marked "1", in the order given.
// Types marked "0", blanks and empty items between slashes are dropped, a type already among the
// defaults is added again, and a bare "1" adds ".".
TEST(TypeListTest, DefaultsThenSelectedExtraTypes) {
    using V = std::vector<std::string>;
    const V defaults = {".HTM", ".HTML", ".GIF", ".JPG", ".JPEG", ".BMP", ".CSS"};
    const struct {
        const char* fileTypes;
        V extra;
    } cases[] = {
        {"", {}},
        {"1WAV/1MID/0TXT", {".WAV", ".MID"}},
        {"1 wav ", {".WAV"}},
        {"1HTM", {".HTM"}},
        {"1", {"."}},
        {"0TXT//1ZIP/ 1EXE", {".ZIP"}},
    };
    for (const auto& c : cases) {
        V expected = defaults;
        expected.insert(expected.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(BuildTypeList(c.fileTypes), expected) << c.fileTypes;
    }
    // Matching ignores case, so ".wav" is found in a list built from "WAV"; an empty extension
    // matches nothing.
    auto list = BuildTypeList("1WAV");
    EXPECT_TRUE(InTypeList(list, ".wav"));
    EXPECT_FALSE(InTypeList(list, ".TXT"));
    EXPECT_FALSE(InTypeList(list, ""));
    // The extension runs from the dot to the end, with "/" and "?" included, but a backslash after
    // the dot leaves none.
    EXPECT_EQ(ReferenceExtension("a.b\\c"), "");
    EXPECT_EQ(ReferenceExtension("page.htm?x=1"), ".htm?x=1");
    EXPECT_EQ(ReferenceExtension("dir.x/file"), ".x/file");
}

// Each known code gives a cause of its own. Any other code, here 1 and kOtherErrorBase + 5, falls
// back to the message passed in.
TEST(ErrorReportsTest, OutputFileCausesAndFatalText) {
    Texts en(kEnglish);
    const struct {
        int code;
        const char* cause;
    } cases[] = {
        {kAccessDenied, "Access to the output file was denied."},
        {kInvalidDrive, "You entered an invalid drive."},
        {kWriteProtected, "The disk is write-protected."},
        {kInUse, "The output is in use at the moment."},
        {kDiskFull, "There is not enough space on the disk."},
        {1, "own message"},
        {kOtherErrorBase + 5, "own message"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComposeOutputFileError(en, c.code, "own message"),
                  std::string("The output file could not be created.\r\n\r\n") + c.cause);
    // The fatal text separates its lines with a bare LF, unlike the CR LF pairs of the output-file
    // text.
    EXPECT_EQ(ComposeFatalError(en, "boom", 6),
              "During the execution of Quobel an error occurred:\n\nVersion: 1.4\nPoint: "
              "6\nMessage: boom");
    EXPECT_NE(ComposeFatalError(Texts(kGerman), "boom", 6).find("1.4"), std::string::npos);
}

}  // namespace
}  // namespace quobel
