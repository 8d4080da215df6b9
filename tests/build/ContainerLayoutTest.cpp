// The container a build writes, read back byte by byte.
#include <stdexcept>

#include "build/BuildFixture.h"
#include "build/ContainerWriter.h"
#include "build/OutputFile.h"
#include "model/Cipher.h"

namespace quobel::test {
namespace {

// A three-file site in which index.htm refers to b.htm and p.gif. With the empty brand-mark slot,
// this gives the four entries that the layout test expects.
class ContainerLayoutTest : public BuildFixture {
  protected:
    void SetUp() override {
        fs.AddFile("C:\\Web\\index.htm", "<a href=\"b.htm\">b</a><img src=\"p.gif\">");
        fs.AddFile("C:\\Web\\b.htm", "<p>b</p>");
        fs.AddFile("C:\\Web\\p.gif", "GIF89a");
    }
};

TEST_F(ContainerLayoutTest, QbkHasHeaderEntriesAndTableInPlace) {
    ASSERT_EQ(RunBuild(), BuildResult::Finished);
    EXPECT_TRUE(messages.calls.empty());
    std::string bytes = fs.ReadFile("C:\\out\\site.qbk");
    auto members = Members();

    // The header begins with a seven-character mark. The table offset follows at byte 7 and the
    // file size at byte 17, each zero-padded to ten digits. The settings block fills bytes 27 to
    // 393, and its checksum takes bytes 394 to 401, so the header ends at 402.
    EXPECT_EQ(bytes.substr(0, 7), "*M2E*4A");
    EXPECT_EQ(container.headerOffset, 0u);
    EXPECT_EQ(container.totalSize, bytes.size());
    EXPECT_EQ(bytes.substr(17, 10), ZeroPad(bytes.size(), 10));
    EXPECT_EQ(bytes.substr(7, 10), ZeroPad(container.tableOffset, 10));
    EXPECT_EQ(bytes.substr(394, 8), ChecksumText(bytes.substr(27, 367)));

    // Settings block: build tag, " 2", the reserved blanks, then the option fields.
    const std::string& block = container.settingsBlock;
    EXPECT_EQ(block.substr(0, 4), "ABCD");
    EXPECT_EQ(settings.BuildTag.str(), "ABCD");
    EXPECT_EQ(block.substr(4, 2), " 2");
    EXPECT_EQ(block.substr(6, 263), std::string(263, ' '));
    EXPECT_EQ(block.substr(269, 2), "00");
    EXPECT_EQ(block.substr(275, 8), " 750 540");
    EXPECT_EQ(block.substr(291, 20), std::string(20, ' '));
    EXPECT_EQ(block.substr(358, 8), "00000000");

    // Entries: the empty brand-mark slot at 402, then in discovery order.
    ASSERT_EQ(container.entries.size(), 4u);
    EXPECT_EQ(container.entries[0].offset, 402u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"", "INDEX.HTM", "B.HTM", "P.GIF"}));
    EXPECT_EQ(members[0].data, "");
    // The references are replaced by ?n, where n is the entry's one-based position: slot 1 is the
    // brand mark, 2 is INDEX.HTM, 3 is B.HTM and 4 is P.GIF.
    EXPECT_EQ(members[1].data, "<a href=\"?3\">b</a><img src=\"?4\">");
    EXPECT_EQ(members[3].data, "GIF89a");
    // Each entry ends exactly where the next begins, so the entries leave no gap or overlap
    // between the header and the table.
    for (size_t i = 0; i + 1 < container.entries.size(); ++i)
        EXPECT_EQ(container.entries[i].offset + container.entries[i].length,
                  container.entries[i + 1].offset);

    // The table: scrambled rows ending with the end row, then its checksum.
    std::string table =
        bytes.substr(container.tableOffset, bytes.size() - container.tableOffset - 8);
    // The last eight bytes are the checksum of the scrambled table and are not part of the table
    // itself.
    EXPECT_EQ(bytes.substr(bytes.size() - 8), ChecksumText(table));
    std::string plain = UnscrambleText(table);
    EXPECT_EQ(plain.substr(0, 5), "402||");  // the brand-mark slot has no name
    EXPECT_NE(plain.find("|INDEX.HTM|"), std::string::npos);
    // The end row gives the table's own offset, the name STOP and an all-zero checksum field.
    std::string endRow = std::to_string(container.tableOffset) + "|STOP|00000000|";
    EXPECT_EQ(plain.substr(plain.size() - endRow.size()), endRow);
    EXPECT_EQ(host.finished, "FINISHED !!!");
    EXPECT_EQ(host.outputFile, "c:\\out\\site.qbk");
    // The size shown starts at "0 KB" and ends with the whole file's size.
    ASSERT_GE(host.sizes.size(), 6u);  // start, header, four entries, table
    EXPECT_EQ(host.sizes.front(), "0 KB");
    EXPECT_EQ(host.sizes.back(), OutputSizeText(bytes.size()));
    // The shown size is whole kilobytes rounded down, so 1023 bytes still reads as 0 KB.
    EXPECT_EQ(OutputSizeText(1023), "0 KB");
    EXPECT_EQ(OutputSizeText(1024), "1 KB");
}

TEST_F(ContainerLayoutTest, ExecutableIsTheReaderFollowedByTheContainer) {
    // The reader's bytes contain the header mark near their start. The expected header offset of r
    // therefore rules out locating the container at the first occurrence of the mark.
    const std::string reader = "MZ-reader-program\x01\x02*M2E*4A-in-the-reader's-own-bytes";
    fs.AddFile("C:\\PROGRAM\\QbkView.exe", reader);
    ASSERT_EQ(RunBuild(), BuildResult::Finished);
    std::string qbk = fs.ReadFile("C:\\out\\site.qbk");
    auto qbkMembers = Members();
    Container plain = container;

    settings.OutputType = "0";
    settings.OutputFile = "C:\\out\\site.exe";
    // The second build draws the same random values as the first, which the equal settings blocks
    // checked at the end depend on.
    random = FixedRandom({0, 1, 2, 3});
    ASSERT_EQ(RunBuild(), BuildResult::Finished);
    std::string exe = fs.ReadFile("C:\\out\\site.exe");
    auto exeMembers = Members("C:\\out\\site.exe");
    const uint64_t r = reader.size();

    EXPECT_EQ(exe.substr(0, r), reader);
    EXPECT_EQ(container.headerOffset, r);
    // Prefixing the reader shifts every absolute position by its size r, while the members and the
    // settings block stay the same.
    EXPECT_EQ(exe.size(), r + qbk.size());
    EXPECT_EQ(container.tableOffset, plain.tableOffset + r);
    EXPECT_EQ(container.totalSize, plain.totalSize + r);
    ASSERT_EQ(container.entries.size(), plain.entries.size());
    for (size_t i = 0; i < plain.entries.size(); ++i) {
        EXPECT_EQ(container.entries[i].offset, plain.entries[i].offset + r);
        EXPECT_EQ(exeMembers[i].data, qbkMembers[i].data);
    }
    EXPECT_EQ(container.settingsBlock, plain.settingsBlock);
}

TEST_F(ContainerLayoutTest, BrandMarkFillsEntryOne) {
    fs.AddFile("C:\\Brand\\Logo.gif", "GIF89a-logo");
    // The brand-mark path is given in lower case with forward slashes. The entry name and the file
    // list both come back upper-cased, with backslashes in the list.
    settings.BrandMarkFile = "c:/brand/logo.gif";
    ASSERT_EQ(RunBuild(), BuildResult::Finished);
    auto members = Members();
    EXPECT_EQ(Names()[0], "LOGO.GIF");
    EXPECT_EQ(members[0].data, "GIF89a-logo");
    EXPECT_EQ(build->FileList()[0], "C:\\BRAND\\LOGO.GIF");
}

TEST_F(ContainerLayoutTest, ZeroByteFileStillGetsACompleteArchive) {
    fs.AddFile("C:\\Web\\p.gif", "");
    ASSERT_EQ(RunBuild(), BuildResult::Finished);
    auto members = Members();
    EXPECT_EQ(members[3].data, "");
    // An empty file still gets an archive of its own, so its entry has a nonzero length.
    EXPECT_GT(container.entries[3].length, 0u);
}

TEST_F(ContainerLayoutTest, FileListWindowStartsWithTheStartPage) {
    ASSERT_EQ(RunBuild(), BuildResult::Finished);
    // The window lists only the site's files, numbered from 1 with lower-cased paths; the
    // brand-mark slot is left out.
    EXPECT_EQ(build->FileListLines(),
              (std::vector<std::string>{"1\tc:\\web\\index.htm", "2\tc:\\web\\b.htm",
                                        "3\tc:\\web\\p.gif"}));
}

// The writer on its own: each entry's offset is where it begins, the table follows the last
// entry with its end row, and the header's two fields point at the table and the end.
TEST(ContainerWriterTest, EntriesThenTableWithEndRow) {
    MemoryFileSystem fs;
    fs.AddFolder("C:\\OUT");
    ProjectSettings settings;
    ResetToNewProject(settings, "C:\\PROGRAM\\", kEnglish);
    settings.BuildTag = "ABCD";
    OutputFile out(fs, "C:\\OUT\\T.QBK");
    out.Open();
    ContainerWriter writer(out);
    writer.WriteHeader(settings);
    writer.AppendEntry("first", "00000001");
    writer.AppendEntry("second", "0000000A");
    const std::vector<std::string> files = {"", "C:\\WEB\\INDEX.HTM", "C:\\WEB\\P.GIF"};
    // The list names three files, but only two entries are stored, so writing the table is
    // refused. Adding the third entry then lets the same call succeed.
    EXPECT_THROW(writer.WriteFileTable(files), std::logic_error) << "an entry was not stored";
    writer.AppendEntry("third", "0000000B");
    writer.WriteFileTable(files);
    out.Close();
    out.Commit();

    const std::string bytes = fs.ReadFile("C:\\OUT\\T.QBK");
    // The table offset is the header size plus the 5, 6 and 5 bytes of the three entry bodies.
    const uint64_t table = kHeaderSize + 5 + 6 + 5;
    EXPECT_EQ(bytes.substr(kHeaderSize, 16), "firstsecondthird");
    EXPECT_EQ(bytes.substr(7, 10), ZeroPad(table, 10));
    EXPECT_EQ(bytes.substr(17, 10), ZeroPad(bytes.size(), 10));
    const std::string scrambled = bytes.substr(table, bytes.size() - table - kChecksumWidth);
    EXPECT_EQ(bytes.substr(bytes.size() - kChecksumWidth), ChecksumText(scrambled));
    // Each row holds an offset, a name and a checksum. The offsets run 402, 407 (402+5), 413
    // (407+6) and 418 (413+5), and 418 is the table's own offset in the STOP row. Names keep only
    // the last path part, and the empty first name stays empty.
    EXPECT_EQ(UnscrambleText(scrambled),
              "402||00000001|407|INDEX.HTM|0000000A|413|P.GIF|0000000B|418|STOP|00000000|");
}

}  // namespace
}  // namespace quobel::test
