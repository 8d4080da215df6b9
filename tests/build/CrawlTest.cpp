// The crawl's rules, case by case: each case is a small site built in memory.
#include <cctype>

#include "build/BuildFixture.h"
#include "platform/Strings.h"

namespace quobel::test {
namespace {

// One small site and what the build must make of it. The file names are relative to the start
// folder and may use forward slashes, as in "sub/c.htm".
struct CrawlCase {
    const char* what;
    std::map<std::string, std::string> files;  // below C:\Web\ (the start folder)
    // A null pointer leaves the fixture's FileTypes setting as it is. In the case that sets
    // "1TXT/0WAV", a.txt is packed and b.wav stays a plain reference.
    const char* fileTypes;
    std::string page;                // the page checked, below C:\Web\ ...
    std::string expected;            // ... and its stored text
    // The first name from Names() is skipped, so this list starts with the start page. Names are
    // bare and upper-cased, so two files may share one: a/p.htm and b/p.htm both appear as
    // "P.HTM".
    std::vector<std::string> names;  // table names from entry 2 on
};

// BuildFixture supplies the in-memory file system, settings, context, messages, the build and its
// Members and Names. WithParamInterface hands each case in through GetParam.
class CrawlTest : public BuildFixture, public ::testing::WithParamInterface<CrawlCase> {};

// Pages are scanned ahead on the build's threads, or when the crawl reaches them when it has
// none: both give the same text.
TEST_P(CrawlTest, RewritesAndNumbersReferences) {
    const CrawlCase& c = GetParam();
    for (const auto& [name, data] : c.files) fs.AddFile("C:\\Web\\" + name, data);
    // Assigned only for cases that name types, so the other cases run with the fixture's own
    // FileTypes.
    if (c.fileTypes) settings.FileTypes = c.fileTypes;
    // Each case is built twice, first with no worker threads and then with three. Files and
    // settings stay in place between the runs, so both builds must yield the same table and the
    // same page text.
    for (unsigned workers : {0u, 3u}) {
        context.workers = workers;
        // If the build fails, the first reported message is printed to show why.
        ASSERT_EQ(RunBuild(), BuildResult::Finished)
            << (messages.calls.empty() ? "" : messages.calls[0].text);
        auto members = Members();
        auto names = Names();
        // The table must list the files in discovery order with both worker counts, so scanning
        // ahead on threads must not change the numbering.
        EXPECT_EQ(std::vector<std::string>(names.begin() + 1, names.end()), c.names)
            << workers << " workers";
        bool found = false;
        // Position i in the file list matches member i. Position 0 is not a file, so the search
        // starts at 1.
        for (size_t i = 1; i < build->FileList().size(); ++i) {
            // The page is put into the form the crawl keeps in its list: "C:\WEB\" plus the
            // upper-cased name with '/' turned to '\'. For example, "sub/c.htm" becomes
            // "C:\WEB\SUB\C.HTM".
            std::string key = "C:\\WEB\\" + UpperAscii(c.page);
            for (char& ch : key)
                if (ch == '/') ch = '\\';
            // Every matching position is checked, not just the first, and found is set if any of
            // them matches.
            if (build->FileList()[i] == key) {
                EXPECT_EQ(members[i].data, c.expected) << workers << " workers";
                found = true;
            }
        }
        // With no match, the page never made it into the file list, so its text could not be
        // compared.
        EXPECT_TRUE(found) << "page " << c.page << " was not stored";
    }
}

// Every control character but TAB, LF and CR.
const std::string kControls =
    "\x01\x02\x03\x04\x05\x06\x07\x08\x0b\x0c\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a"
    "\x1b"
    "\x1c\x1d\x1e\x1f";

const CrawlCase kCases[] = {
    {"every HREF is numbered before any SRC",
     {{"index.htm", "<img src=\"p.gif\"><a href=\"b.htm\">"}, {"b.htm", ""}, {"p.gif", "G"}},
     nullptr,
     "index.htm",
     "<img src=\"?4\"><a href=\"?3\">",
     {"INDEX.HTM", "B.HTM", "P.GIF"}},
    {"fragments",
     {{"index.htm", "<a href=\"#top\"><a href=\" #x\"><a href=\"b.htm#part2\"><a href=b.htm#p>"},
      {"b.htm", ""}},
     nullptr,
     "index.htm",
     "<a href=\"#top\"><a href=\" #x\"><a href=\"?3#part2\"><a href=?3#p>",
     {"INDEX.HTM", "B.HTM"}},
    {"names compare without case and either separator",
     {{"index.htm", "<img src=\"Pics/A.gif\"><img src='pics\\a.GIF'>"}, {"pics/a.gif", "G"}},
     nullptr,
     "index.htm",
     "<img src=\"?3\"><img src='?3'>",
     {"INDEX.HTM", "A.GIF"}},
    {"quoting and blanks around the equals sign",
     {{"index.htm",
       "<IMG SRC = 'a.gif'><img src=a.gif><img src=\"a.gif\" ><img\nsrc\n=\n\"a.gif\">"},
      {"a.gif", "G"}},
     nullptr,
     "index.htm",
     "<IMG SRC = '?3'><img src=?3><img src=\"?3\" ><img\nsrc\n=\n\"?3\">",
     {"INDEX.HTM", "A.GIF"}},
    {"line breaks do not end an unquoted value",
     {{"index.htm", "<img src=a.gif\nalt=x>"}, {"a.gif", "G"}},
     nullptr,
     "index.htm",
     "<img src=a.gifalt=x>",
     {"INDEX.HTM"}},
    {"a reference back to the start page is entry 2",
     {{"index.htm", "<a href=b.htm>"}, {"b.htm", "<a href=\"INDEX.HTM\">"}},
     nullptr,
     "b.htm",
     "<a href=\"?2\">",
     {"INDEX.HTM", "B.HTM"}},
    {"schemes stay",
     {{"index.htm",
       "<a href=\"http://x.org/a.htm\"><a href=\"mailto:a@b.c\"><a "
       "href=\"javascript:go('b.htm')\"><a href=\"*x\">"}},
     nullptr,
     "index.htm",
     "<a href=\"http://x.org/a.htm\"><a href=\"mailto:a@b.c\"><a "
     "href=\"javascript:go('b.htm')\"><a href=\"*x\">",
     {"INDEX.HTM"}},
    {"refresh values and other CONTENT values",
     {{"index.htm",
       "<meta http-equiv=refresh content=\"5; URL=next.htm\">"
       "<meta content=\"text/html; charset=ISO-8859-1\"><meta name=k content=\"keyword list\">"
       "<meta content=\"Author: X\">"},
      {"next.htm", ""}},
     nullptr,
     "index.htm",
     "<meta http-equiv=refresh content=\"5; URL=?3\"><meta content=\"text/html; "
     "charset=ISO-8859-1\">"
     "<meta name=k content=\"keyword list\"><meta content=\"Author: X\">",
     {"INDEX.HTM", "NEXT.HTM"}},
    {"percent escapes",
     {{"index.htm", "<a href=\"my%20page.htm\"><a href=\"%41.htm\"><a href=\"a%zz.htm\">"},
      {"my page.htm", ""},
      {"A.htm", ""}},
     nullptr,
     "index.htm",
     "<a href=\"?3\"><a href=\"%41.htm\"><a href=\"a%zz.htm\">",
     {"INDEX.HTM", "MY PAGE.HTM"}},
    {"file URLs",
     {{"index.htm", "<a href=\"file:///C|/Web/Sub/P.htm\">"}, {"sub/p.htm", ""}},
     nullptr,
     "index.htm",
     "<a href=\"?3\">",
     {"INDEX.HTM", "P.HTM"}},
    {"tags in comments, LOWSRC, frames and backgrounds",
     {{"index.htm",
       "<!-- <a href=\"b.htm\"> --><img lowsrc=\"l.gif\"><frame src=\"menu.htm\"><body "
       "background=\"bg.gif\">"},
      {"b.htm", ""},
      {"l.gif", "L"},
      {"menu.htm", "<a href=\"b.htm\">"},
      {"bg.gif", "B"}},
     nullptr,
     "menu.htm",
     "<a href=\"?3\">",
     {"INDEX.HTM", "B.HTM", "L.GIF", "MENU.HTM", "BG.GIF"}},
    {"references that are not packed become relative to the start folder",
     {{"index.htm", "<a href=\"sub/c.htm\">"},
      {"sub/c.htm",
       "<a href=\"notes.pdf\"><a href=\"../docs/notes.pdf\"><a href=\"missing.htm\"><a "
       "href=\"/img/x.gif\">"
       "<a href=\"page.htm?x=1\"><a href=\"keyword list\">"}},
     nullptr,
     "sub/c.htm",
     "<a href=\"SUB\\notes.pdf\"><a href=\"docs\\notes.pdf\"><a href=\"SUB\\missing.htm\"><a "
     "href=\"..\\img\\x.gif\">"
     "<a href=\"SUB\\page.htm?x=1\"><a href=\"SUB\\keyword list\">",
     {"INDEX.HTM", "C.HTM"}},
    {"one value in pages of two folders names two files",
     {{"index.htm", "<a href=a/p.htm><a href=b/p.htm>"},
      {"a/p.htm", "<img src=x.gif><a href=../b/p.htm>"},
      {"b/p.htm", "<img src=x.gif>"},
      {"a/x.gif", "A"},
      {"b/x.gif", "B"}},
     nullptr,
     "b/p.htm",
     "<img src=?6>",
     {"INDEX.HTM", "P.HTM", "P.HTM", "X.GIF", "X.GIF"}},
    {"a CONTENT text stays where the same value in an HREF is rewritten",
     {{"index.htm", "<a href=\"sub/c.htm\">"},
      {"sub/c.htm",
       "<a href=\"keyword list\"><meta content=\"keyword list\"><a href=\"keyword list#2\">"}},
     nullptr,
     "sub/c.htm",
     "<a href=\"SUB\\keyword list\"><meta content=\"keyword list\"><a href=\"SUB\\keyword "
     "list#2\">",
     {"INDEX.HTM", "C.HTM"}},
    {"a query is not cut off",
     {{"index.htm", "<a href=\"page.htm?x=1\">"}, {"page.htm", ""}},
     nullptr,
     "index.htm",
     "<a href=\"page.htm?x=1\">",
     {"INDEX.HTM"}},
    {"extra types are packed only when selected, and never scanned",
     {{"index.htm", "<a href=\"a.txt\"><a href=\"b.wav\"><a href=\"s.css\">"},
      {"a.txt", "<a href=\"x.htm\">"},
      {"b.wav", "RIFF"},
      {"s.css", "body{background:url(bg.gif)}"},
      {"bg.gif", "G"}},
     "1TXT/0WAV",
     "index.htm",
     "<a href=\"?3\"><a href=\"b.wav\"><a href=\"?4\">",
     {"INDEX.HTM", "A.TXT", "S.CSS"}},
    {"entries are stored in order of discovery across pages",
     {{"index.htm", "<a href=a.htm><a href=b.htm><img src=1.gif>"},
      {"a.htm", "<img src=2.gif><a href=c.htm>"},
      {"b.htm", "<img src=1.gif><img src=3.gif>"},
      {"c.htm", "<a href=index.htm>"},
      {"1.gif", "1"},
      {"2.gif", "2"},
      {"3.gif", "3"}},
     nullptr,
     "b.htm",
     "<img src=?5><img src=?8>",
     {"INDEX.HTM", "A.HTM", "B.HTM", "1.GIF", "C.HTM", "2.GIF", "3.GIF"}},
    {".html pages are scanned like .htm pages",
     {{"index.htm", "<a href=\"Guide.HTML\">"},
      {"guide.html", "<img src=\"p.gif\">"},
      {"p.gif", "G"}},
     nullptr,
     "guide.html",
     "<img src=\"?4\">",
     {"INDEX.HTM", "GUIDE.HTML", "P.GIF"}},
    {"attribute names in the text between tags are text",
     {{"index.htm", "<p>see href=b.htm, src=p.gif</p>href=\"b.htm\"<a href=b.htm>"},
      {"b.htm", ""},
      {"p.gif", "G"}},
     nullptr,
     "index.htm",
     "<p>see href=b.htm, src=p.gif</p>href=\"b.htm\"<a href=?3>",
     {"INDEX.HTM", "B.HTM"}},
    // A scan ahead leaves a packed file's entry number to the crawl as a mark of control
    // characters. A later pass that would read such a mark as part of a value, a page that
    // holds every possible mark, and an escape that decodes to one make the page scanned in
    // the crawl's order instead.
    {"a later pass reads an earlier pass's entry number",
     {{"index.htm",
       "<img src=href=pic.gif><img src=\"href=pic.gif\"><a href=x.htm><img src=x.htm>"},
      {"pic.gif", "G"},
      {"x.htm", ""}},
     nullptr,
     "index.htm",
     "<img src=href=?3><img src=\"href=pic.gif\"><a href=?4><img src=?4>",
     {"INDEX.HTM", "PIC.GIF", "X.HTM"}},
    {"a page holding every control character",
     {{"index.htm", kControls + "<a href=\"b.htm\"><img src=\"pic.gif\"><a href=\"gone.htm\">"},
      {"b.htm", ""},
      {"pic.gif", "G"}},
     nullptr,
     "index.htm",
     kControls + "<a href=\"?3\"><img src=\"?4\"><a href=\"gone.htm\">",
     {"INDEX.HTM", "B.HTM", "PIC.GIF"}},
    {"escapes that decode to control characters",
     {{"index.htm",
       "<a href=\"p%01.htm\"><img src=\"%02.gif\"><a href=\"b.htm#%01\"><a href=\"b.htm\">"},
      {"b.htm", ""}},
     nullptr,
     "index.htm",
     "<a href=\"p\x01.htm\"><img src=\"%02.gif\"><a href=\"?3#%01\"><a href=\"?3\">",
     {"INDEX.HTM", "B.HTM"}},
};

// Each test is named after its case's text with everything but letters and digits dropped. For
// example, ".html pages are scanned like .htm pages" becomes "htmlpagesarescannedlikehtmpages".
// Googletest allows only such characters in names, and two texts that reduce to the same string
// would give clashing names.
INSTANTIATE_TEST_SUITE_P(Rules, CrawlTest, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    // The cast to unsigned char keeps isalnum defined for bytes above 127, which a plain char
    // could pass as negative.
    for (char ch : std::string(info.param.what))
        if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
    return name;
});

}  // namespace
}  // namespace quobel::test
