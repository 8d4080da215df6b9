#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>

#include "support/TempDir.h"
#include "zip/OneMemberZip.h"

namespace quobel {
namespace {

std::string Noise(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

int Shell(const std::string& command) {
    return std::system(command.c_str());
}

TEST(OneMemberZipTest, PacksOneMemberThatStandardReadersExtract) {
    const struct {
        const char* what;
        std::string data;
    } cases[] = {
        {"empty", ""},
        {"text", std::string(50000, 'a') + "<html>page</html>"},
        {"incompressible", Noise(300000, 7)},
    };
    for (const auto& c : cases) {
        std::string archive;
        std::string input = c.data;
        ASSERT_TRUE(PackOneMember(std::move(input), archive)) << c.what;
        ZipMember m = ReadOnlyMember(archive);
        EXPECT_EQ(m.name, "...hs4tda.") << c.what;
        EXPECT_EQ(m.data, c.data) << c.what;
        EXPECT_EQ(archive.substr(0, 4), "PK\x03\x04") << c.what;

        // unzip and Python's zipfile agree.
        test::TempDir dir;
        std::string file = dir.Write("entry.zip", archive);
        EXPECT_EQ(Shell("unzip -tqq '" + file + "' >/dev/null"), 0) << c.what;
        EXPECT_EQ(
            Shell("python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
                  "assert z.namelist()==['...hs4tda.'], z.namelist(); assert z.testzip() is None; "
                  "sys.stdout.buffer.write(z.read('...hs4tda.'))\" '" +
                  file + "' > '" + dir.path() + "/out'"),
            0)
            << c.what;
        EXPECT_EQ(dir.Read("out"), c.data) << c.what;
    }
}

// The archive written directly is, byte for byte, the one the archive library writes: a
// name with a tab goes to the library, a name of the same length without one is written
// directly, and the two archives differ in the names alone.
// Member times go through the local clock as the library takes them, so the zones matter:
// 1711852201 is 02:30:01 on the day Berlin's clocks skip that hour.
TEST(OneMemberZipTest, TheDirectArchiveIsTheLibrarysByteForByte) {
    const std::string data = std::string(3000, 'x') + "<p>" + Noise(500, 3);
    const char* const zone = std::getenv("TZ");
    const std::string saved = zone ? zone : "";
    for (const char* tz : {"UTC", "Europe/Berlin", "Australia/Lord_Howe"}) {
        setenv("TZ", tz, 1);
        tzset();
        for (int64_t when : {int64_t{0}, int64_t{1700000000}, int64_t{1711852201}}) {
            std::string direct, library;
            ASSERT_TRUE(PackOneMember(std::string(data), direct, {}, "INDEX.HT", when));
            ASSERT_TRUE(PackOneMember(std::string(data), library, {}, "INDEX\tHT", when));
            ASSERT_EQ(direct.size(), library.size()) << tz << " " << when;
            for (size_t at = library.find("INDEX\tHT"); at != std::string::npos;
                 at = library.find("INDEX\tHT", at + 1))
                library.replace(at, 8, "INDEX.HT");
            EXPECT_TRUE(direct == library) << tz << " " << when;
            EXPECT_EQ(ReadOnlyMember(direct).data, data);
        }
    }
    if (zone)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// A member name of other characters than printable ASCII is written by the archive library
// (as a name needing ZIP64 would be) and comes back as it was.
TEST(OneMemberZipTest, OtherMemberNamesComeBackAsTheyWere) {
    for (std::string name : {std::string("\xC3\x84rger.htm"), std::string("tab\tname")}) {
        std::string archive;
        ASSERT_TRUE(PackOneMember("page", archive, {}, name, 1700000000));
        ZipMember m = ReadOnlyMember(archive);
        EXPECT_EQ(m.name, name);
        EXPECT_EQ(m.data, "page");
    }
}

TEST(OneMemberZipTest, CompressesWithDeflate) {
    std::string archive;
    ASSERT_TRUE(PackOneMember(std::string(100000, 'x'), archive));
    EXPECT_LT(archive.size(), 2000u);
    EXPECT_EQ(archive[8], 8);  // compression method in the local header: deflate
}

TEST(OneMemberZipTest, CancelCheckStopsThePacking) {
    int asked = 0;
    std::string archive = "stale";
    bool done = PackOneMember(Noise(2'000'000, 3), archive, [&] { return ++asked >= 3; });
    EXPECT_FALSE(done);
    EXPECT_TRUE(archive.empty());
    EXPECT_GE(asked, 3);
}

TEST(OneMemberZipTest, ReadingRejectsWhatIsNoOneMemberArchive) {
    EXPECT_THROW(ReadOnlyMember("not a zip archive at all"), ZipError);
    std::string archive;
    ASSERT_TRUE(PackOneMember("abc", archive));
    archive[archive.size() / 2] ^= 0x55;  // damaged
    EXPECT_THROW(ReadOnlyMember(archive), ZipError);
}

}  // namespace
}  // namespace quobel
