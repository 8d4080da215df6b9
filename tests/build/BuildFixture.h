// A build over an in-memory site: the project, the services with their test doubles, and
// reading the output back entry by entry.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "build/Build.h"
#include "build/Container.h"
#include "model/Texts.h"
#include "platform/MemoryFileSystem.h"
#include "platform/Strings.h"
#include "support/Fakes.h"
#include "zip/OneMemberZip.h"

namespace quobel::test {

class BuildFixture : public ::testing::Test {
  protected:
    BuildFixture() {
        ResetToNewProject(settings, "C:\\PROGRAM\\", kEnglish);
        fs.AddFolder("C:\\PROGRAM");
        fs.AddFolder("C:\\OUT");
        settings.StartFile = "C:\\Web\\index.htm";
        settings.OutputFile = "C:\\out\\site.qbk";
        settings.OutputType = "1";
        settings.BrandMarkFile = "";
        settings.BatchBuild = true;
        context.workers = 0;  // one thread: pump counts and failure points are repeatable
        context.sourceDateEpoch.reset();
    }

    BuildResult RunBuild() {
        build = std::make_unique<Build>(settings, context, host);
        build->FailOnUnfollowedReferences(strict);
        return build->BuildOutput();
    }

    // Reads the output back: every entry's member, in order.
    std::vector<ZipMember> Members(const std::string& output = "C:\\out\\site.qbk") {
        std::string bytes = fs.ReadFile(output);
        container = ReadContainer(bytes);
        std::vector<ZipMember> out;
        for (const auto& e : container.entries)
            out.push_back(ReadOnlyMember(std::string_view(bytes).substr(e.offset, e.length)));
        return out;
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const auto& e : container.entries) names.push_back(e.name);
        return names;
    }
    // Files other than the site's own: the output and anything left behind.
    std::vector<std::string> FilesIn(const std::string& folder) {
        std::vector<std::string> out;
        for (const auto& [path, data] : fs.Files())
            if (UpperAscii(path).rfind(UpperAscii(folder) + "\\", 0) == 0) out.push_back(path);
        return out;
    }

    MemoryFileSystem fs;
    ScriptedMessages messages;
    Texts texts;
    FixedRandom random{{0, 1, 2, 3}};
    ErrorReporter reporter{messages, texts, "quobel"};
    BuildContext context{fs, messages, texts, random, reporter, "C:\\PROGRAM\\"};
    RecordingHost host;
    ProjectSettings settings;
    std::unique_ptr<Build> build;
    bool strict = false;
    Container container;
};

}  // namespace quobel::test
