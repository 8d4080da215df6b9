// Extraction through the in-memory folders: every step that changes the folders fails in
// turn (and every step of the undoing after it), a name is planted before each step, and the
// target must end complete or as it was, with anything the undoing could not remove named.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/Extract.h"
#include "platform/MemoryDirectoryOps.h"

namespace quobel {
namespace {

using Tree = std::map<std::string, std::string>;

class TableSource : public EntrySource {
  public:
    std::vector<std::pair<std::string, std::string>> entries{
        {"", ""}, {"A.HTM", "aaaa"}, {"B.HTM", "bbbb"}};
    size_t Count() const override { return entries.size(); }
    std::string Name(size_t n) const override { return entries[n - 1].first; }
    void Stream(size_t n, const std::function<void(std::string_view)>& sink) const override {
        const std::string& data = entries[n - 1].second;
        if (data.empty()) return;
        sink(std::string_view(data).substr(0, 2));
        sink(std::string_view(data).substr(2));
    }
};

// Where the extraction goes: an existing folder holding a file of its own, or a new folder
// two levels below an existing one.
struct Scenario {
    const char* what;
    std::string target;   // what is extracted into
    std::string watched;  // the folder whose whole tree is compared
    Tree before;          // of watched
    Tree complete;        // of watched after a successful extraction
};

const Tree kFiles{{"0001-", ""}, {"0002-A.HTM", "aaaa"}, {"0003-B.HTM", "bbbb"}};

Tree With(Tree tree, const std::string& under, const Tree& more) {
    for (const auto& [k, v] : more) tree[under + k] = v;
    return tree;
}

std::vector<Scenario> Scenarios() {
    const Tree mine{{"mine.txt", "mine"}};
    return {
        {"existing", "/home/t", "/home/t", mine, With(mine, "", kFiles)},
        {"new",
         "/home/new/deeper/out",
         "/home",
         {{"t/", ""}, {"t/mine.txt", "mine"}},
         With({{"t/", ""},
               {"t/mine.txt", "mine"},
               {"new/", ""},
               {"new/deeper/", ""},
               {"new/deeper/out/", ""}},
              "new/deeper/out/", kFiles)},
    };
}

void Prepare(MemoryDirectoryOps& ops) {
    ops.AddFolder("/home");
    ops.AddFile("/home/t/mine.txt", "mine");
}

// The steps of a clean run.
std::vector<std::string> CleanSteps(const Scenario& s) {
    MemoryDirectoryOps ops;
    Prepare(ops);
    TableSource source;
    ExtractEntries(source, s.target, {}, ops);
    EXPECT_EQ(ops.Tree(s.watched), s.complete) << s.what;
    return ops.Steps();
}

// Every step of both runs, and what a failure of it leaves: the target as it was, or (the
// one step after the files are all in place) the target complete.
TEST(ExtractStepsTest, EachFailingStepLeavesTheTargetAsItWasOrComplete) {
    enum Outcome { AsBefore, Complete };
    const struct {
        const char* scenario;
        std::vector<std::pair<std::string, Outcome>> steps;
    } table[] = {
        {"existing",
         {{"Open /home/t", AsBefore},
          {"MakeWorkFolder /home/t", AsBefore},
          {"Create 0001-", AsBefore},
          {"Close 0001-", AsBefore},
          {"Create 0002-A.HTM", AsBefore},
          {"Write 0002-A.HTM", AsBefore},
          {"Write 0002-A.HTM", AsBefore},
          {"Close 0002-A.HTM", AsBefore},
          {"Create 0003-B.HTM", AsBefore},
          {"Write 0003-B.HTM", AsBefore},
          {"Write 0003-B.HTM", AsBefore},
          {"Close 0003-B.HTM", AsBefore},
          {"Move 0001-", AsBefore},
          {"Move 0002-A.HTM", AsBefore},
          {"Move 0003-B.HTM", AsBefore},
          // The empty work folder stays; the next extraction removes it.
          {"RemoveFolder .quobel-extract-1", Complete}}},
        {"new",
         {{"Open /home", AsBefore},
          {"MakeFolder /home/new", AsBefore},
          {"MakeFolder /home/new/deeper", AsBefore},
          {"Open /home/new/deeper", AsBefore},
          {"MakeWorkFolder /home/new/deeper", AsBefore},
          {"Create 0001-", AsBefore},
          {"Close 0001-", AsBefore},
          {"Create 0002-A.HTM", AsBefore},
          {"Write 0002-A.HTM", AsBefore},
          {"Write 0002-A.HTM", AsBefore},
          {"Close 0002-A.HTM", AsBefore},
          {"Create 0003-B.HTM", AsBefore},
          {"Write 0003-B.HTM", AsBefore},
          {"Write 0003-B.HTM", AsBefore},
          {"Close 0003-B.HTM", AsBefore},
          {"Move .quobel-extract-1", AsBefore}}},
    };
    for (const Scenario& s : Scenarios()) {
        SCOPED_TRACE(s.what);
        const auto& row = *std::find_if(std::begin(table), std::end(table), [&](const auto& r) {
            return s.what == std::string(r.scenario);
        });
        const std::vector<std::string> clean = CleanSteps(s);
        ASSERT_EQ(clean.size(), row.steps.size());
        for (size_t i = 0; i < clean.size(); ++i) {
            SCOPED_TRACE(clean[i]);
            ASSERT_EQ(clean[i], row.steps[i].first);
            MemoryDirectoryOps ops;
            Prepare(ops);
            ops.FailStep(i + 1, EIO);
            TableSource source;
            if (row.steps[i].second == Complete) {
                ExtractEntries(source, s.target, {}, ops);
                Tree expected = s.complete;
                expected[std::string(s.what) == "existing" ? ".quobel-extract-1/" : ""] = "";
                EXPECT_EQ(ops.Tree(s.watched), expected);
                continue;
            }
            EXPECT_THROW(ExtractEntries(source, s.target, {}, ops), std::runtime_error);
            EXPECT_EQ(ops.Tree(s.watched), s.before);
        }
    }
}

// A forward step fails, and then one step of the undoing fails as well: the undoing goes on
// with the other steps, and the message names what stays.
TEST(ExtractStepsTest, AFailingUndoStepIsNamedAndTheOthersStillRun) {
    for (const Scenario& s : Scenarios()) {
        SCOPED_TRACE(s.what);
        const size_t forward = CleanSteps(s).size();
        for (size_t fail = 1; fail <= forward; ++fail) {
            // The undo steps after this failure, from a run where only it fails.
            MemoryDirectoryOps probe;
            Prepare(probe);
            probe.FailStep(fail, EIO);
            TableSource source;
            try {
                ExtractEntries(source, s.target, {}, probe);
            } catch (const std::runtime_error&) {
            }
            for (size_t undo = fail + 1; undo <= probe.Steps().size(); ++undo) {
                const std::string step = probe.Steps()[undo - 1];
                SCOPED_TRACE("failing " + probe.Steps()[fail - 1] + ", then " + step);
                ASSERT_TRUE(step.rfind("Remove", 0) == 0) << "not an undo step";
                MemoryDirectoryOps ops;
                Prepare(ops);
                ops.FailStep(fail, EIO);
                ops.FailStep(undo, EACCES);
                std::string message;
                try {
                    ExtractEntries(source, s.target, {}, ops);
                } catch (const std::runtime_error& e) {
                    message = e.what();
                }
                ASSERT_FALSE(message.empty());
                const std::string name = step.substr(step.find(' ') + 1);
                const size_t slash = name.find_last_of('/');
                const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
                EXPECT_NE(message.find("could not be removed again"), std::string::npos) << message;
                EXPECT_NE(message.find(last), std::string::npos) << message;
                // Nothing but what the failed removal kept (and what holds it) differs.
                const Tree after = ops.Tree(s.watched);
                for (const auto& [path, data] : s.before) EXPECT_EQ(after.at(path), data) << path;
                for (const auto& [path, data] : after) {
                    if (s.before.count(path)) continue;
                    EXPECT_NE(message.find(path.substr(0, path.find('/'))), std::string::npos)
                        << path << " stayed unnamed: " << message;
                }
            }
        }
    }
}

// Someone plants the name of the last file, or of the new target itself, before each step:
// the extraction stops at it and takes back what it moved, or finds it before writing.
TEST(ExtractStepsTest, ANamePlantedBeforeAnyStepNeverLeavesAHalfExtraction) {
    for (const Scenario& s : Scenarios()) {
        SCOPED_TRACE(s.what);
        const bool existing = std::string(s.what) == "existing";
        const std::string planted = existing ? "/home/t/0003-B.HTM" : "/home/new/deeper/out";
        const std::vector<std::string> clean = CleanSteps(s);
        for (size_t i = 1; i <= clean.size(); ++i) {
            SCOPED_TRACE(clean[i - 1]);
            MemoryDirectoryOps ops;
            Prepare(ops);
            bool plantedNow = false;
            ops.BeforeStep(i, [&] {
                if (ops.Kind(planted) != NameKind::Missing) return;  // taken by the extraction
                if (existing)
                    ops.AddFile(planted, "planted");
                else
                    ops.AddFolder(planted);
                plantedNow = true;
            });
            TableSource source;
            bool done = true;
            try {
                ExtractEntries(source, s.target, {}, ops);
            } catch (const std::runtime_error& e) {
                done = false;
                EXPECT_NE(std::string(e.what()).find("exists"), std::string::npos) << e.what();
            }
            Tree after = ops.Tree(s.watched);
            if (done) {
                EXPECT_FALSE(plantedNow);
                EXPECT_EQ(after, s.complete);
                continue;
            }
            ASSERT_TRUE(plantedNow);
            Tree expected =
                existing ? With(s.before, "", {{"0003-B.HTM", "planted"}})
                         : With(s.before, "",
                                {{"new/", ""}, {"new/deeper/", ""}, {"new/deeper/out/", ""}});
            EXPECT_EQ(after, expected);
        }
    }
}

// Only the folder the files go into (or the new target is made in) is asked about its mode.
TEST(ExtractStepsTest, AFolderAnyoneMayChangeIsRefusedUnlessSticky) {
    const struct {
        FolderMode mode;
        bool refused;
    } modes[] = {
        {{false, false}, false},
        {{true, false}, true},
        {{true, true}, false},
        {{false, true}, false},
    };
    for (const auto& m : modes) {
        for (const char* target : {"/shared", "/shared/new/out"}) {
            SCOPED_TRACE(std::string(target) + (m.mode.othersMayWrite ? " o+w" : "") +
                         (m.mode.sticky ? " sticky" : ""));
            MemoryDirectoryOps ops;
            ops.AddFolder("/shared", m.mode);
            TableSource source;
            if (m.refused) {
                try {
                    ExtractEntries(source, target, {}, ops);
                    ADD_FAILURE() << "extracted into a folder anyone may change";
                } catch (const std::runtime_error& e) {
                    EXPECT_NE(std::string(e.what()).find("/shared can be changed by anyone"),
                              std::string::npos)
                        << e.what();
                }
                EXPECT_TRUE(ops.Tree("/shared").empty());
            } else {
                ExtractEntries(source, target, {}, ops);
                EXPECT_EQ(ops.Tree(target), kFiles);
            }
        }
    }
}

}  // namespace
}  // namespace quobel
