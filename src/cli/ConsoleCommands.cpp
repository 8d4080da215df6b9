#include "cli/ConsoleCommands.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "build/Build.h"
#include "build/Container.h"
#include "cli/ConsoleBuildHost.h"
#include "model/Preferences.h"
#include "model/ProjectFile.h"
#include "model/Texts.h"
#include "platform/Clock.h"
#include "platform/HostFileSystem.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingsStore.h"
#include "platform/Strings.h"
#include "zip/OneMemberZip.h"

namespace quobel {

namespace {

constexpr int kOk = 0, kFailed = 1, kUsage = 2;

// The services of one console run.
struct Console {
    std::unique_ptr<HostFileSystem> fs = HostFileSystem::FromEnvironment();
    ConsoleMessages messages;
    FileSettingsStore store{FileSettingsStore::DefaultFolder()};
    Texts texts{ReadUiLanguage(store)};
};

int Usage(const std::string& problem) {
    std::fprintf(stderr, "quobel: %s\nTry 'quobel --help'.\n", problem.c_str());
    return kUsage;
}

bool IsBuildSwitch(const std::string& a) {
    std::string t = Trim(a);
    return EqualsNoCase(t, "/c") || EqualsNoCase(t, "-c");
}

// A relative path typed on the command line means the current folder's file.
std::string Absolute(const std::string& value) {
    std::string t = Trim(value);
    if (t.empty() || t[0] == '/' || t[0] == '\\' || (t.size() >= 2 && t[1] == ':')) return t;
    char* cwd = getcwd(nullptr, 0);
    std::string out = std::string(cwd ? cwd : ".") + "/" + t;
    free(cwd);
    return out;
}

int Show(const std::string& file) {
    Console c;
    ProjectSettings s;
    ResetToNewProject(s, ProgramFolder(), c.texts.Language());
    if (LoadProject(s, file, *c.fs, c.messages, c.texts) != LoadResult::Loaded) return kFailed;
    for (const FieldInfo& f : StoredFields()) std::cout << f.name << "=\"" << f.get(s) << "\"\n";
    return kOk;
}

int Set(const std::vector<std::string>& assignments, const std::string& file) {
    std::vector<std::pair<const FieldInfo*, std::string>> changes;
    for (const std::string& a : assignments) {
        size_t eq = a.find('=');
        if (eq == std::string::npos)
            return Usage("missing value in '" + a + "' (write Field=value)");
        const FieldInfo* f = FindField(Trim(a.substr(0, eq)));
        if (!f) return Usage("unknown field '" + a.substr(0, eq) + "'");
        changes.emplace_back(f, a.substr(eq + 1));
    }
    Console c;
    ProjectSettings s;
    ResetToNewProject(s, ProgramFolder(), c.texts.Language());
    // An existing file that cannot be read is never overwritten.
    if (c.fs->FileExists(file) &&
        LoadProject(s, file, *c.fs, c.messages, c.texts) != LoadResult::Loaded)
        return kFailed;
    for (auto& [field, value] : changes) {
        std::string v = Trim(value);
        std::string_view name = field->name;
        if (name == "StartFile" || name == "OutputFile" || name == "BrandMarkFile") v = Absolute(v);
        field->set(s, v);
    }
    return SaveProject(s, file, *c.fs, c.messages, c.texts) ? kOk : kFailed;
}

int BatchBuild(const std::string& argument, bool strict) {
    Console c;
    std::string file = FullPath(Trim(argument));
    ProjectSettings s;
    ResetToNewProject(s, ProgramFolder(), c.texts.Language());
    if (LoadProject(s, file, *c.fs, c.messages, c.texts) != LoadResult::Loaded) return kFailed;
    if (!IsProjectComplete(s)) {
        c.messages.Show("Quobel", c.texts.Text(204), MessageIcon::Warning, MessageButtons::Ok);
        return kFailed;
    }
    if (!c.fs->FileExists(Trim(s.StartFile))) {
        c.messages.Show("Quobel", c.texts.Text(20), MessageIcon::Warning, MessageButtons::Ok);
        return kFailed;
    }
    s.BatchBuild = true;
    SystemRandom random;
    ErrorReporter reporter(c.messages, c.texts, LowerAscii(ExtractFileName(ProgramFile())));
    BuildContext ctx{*c.fs, c.messages, c.texts, random, reporter, ProgramFolder()};
    ConsoleBuildHost host;
    Build build(s, ctx, host);
    build.FailOnUnfollowedReferences(strict);
    host.Attach(&build);
    BuildResult result = build.BuildOutput();
    if (result == BuildResult::Finished) {
        auto host_path = c.fs->ToHost(build.OutputPath());
        std::cout << (host_path ? *host_path : build.OutputPath()) << " " << build.OutputSize()
                  << " bytes\n";
        return kOk;
    }
    if (result == BuildResult::Cancelled) std::fprintf(stderr, "%s\n", c.texts.Text(207).c_str());
    return kFailed;
}

int List(const std::string& output) {
    HostFileSystem fs;
    try {
        std::string bytes = fs.ReadFile(output);
        Container c = ReadContainer(bytes);
        std::cout << "Container at offset " << c.headerOffset << ", table offset " << c.tableOffset
                  << ", total size " << c.totalSize << "\n";
        for (auto& [name, value] : DescribeSettingsBlock(c.settingsBlock))
            std::cout << name << "=\"" << value << "\"\n";
        std::cout << "Entries (number, offset, length, name, checksum):\n";
        for (size_t i = 0; i < c.entries.size(); ++i) {
            const ContainerEntry& e = c.entries[i];
            ZipMember m = ReadOnlyMember(std::string_view(bytes).substr(e.offset, e.length));
            if (m.name != kMemberName)
                throw std::runtime_error("Entry " + std::to_string(i + 1) + ": member is named '" +
                                         m.name + "'");
            std::printf(
                "%5zu %12llu %10llu \"%s\" %s\n", i + 1, static_cast<unsigned long long>(e.offset),
                static_cast<unsigned long long>(e.length), e.name.c_str(), e.checksum.c_str());
        }
        return kOk;
    } catch (const std::exception& e) {
        std::cout.flush();
        std::fprintf(stderr, "quobel: %s: %s\n", output.c_str(), e.what());
        return kFailed;
    }
}

std::string SafeName(const std::string& name) {
    std::string out;
    for (char c : name) out += (c == '/' || c == '\0') ? '_' : c;
    return out;
}

int Extract(const std::string& output, const std::string& dir) {
    HostFileSystem fs;
    try {
        std::string bytes = fs.ReadFile(output);
        Container c = ReadContainer(bytes);
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        std::string path = dir + "/";
        if (!fs.DirectoryExists(dir))
            throw std::runtime_error("The folder could not be created: " + dir);
        for (size_t i = 0; i < c.entries.size(); ++i) {
            const ContainerEntry& e = c.entries[i];
            ZipMember m = ReadOnlyMember(std::string_view(bytes).substr(e.offset, e.length));
            char number[32];
            std::snprintf(number, sizeof number, "%04zu-", i + 1);
            std::string target = path + number + SafeName(e.name);
            auto out = fs.CreateFile(target);
            out->Append(m.data);
            out->Close();
        }
        std::cout << c.entries.size() << " entries written to " << dir << "\n";
        return kOk;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quobel: %s: %s\n", output.c_str(), e.what());
        return kFailed;
    }
}

}  // namespace

std::string HelpText() {
    return R"(Usage: quobel [PROJECT.qbp]
       quobel /c PROJECT.qbp [--console] [--strict]
       quobel --show PROJECT.qbp
       quobel --set Field=value [Field=value ...] PROJECT.qbp
       quobel --list OUTPUT
       quobel --extract OUTPUT FOLDER

Quobel turns a folder of HTML pages into one self-contained file: a .qbk container
or a stand-alone .exe (the reader program with the container appended).

  PROJECT.qbp           open the project in the main window
  /c PROJECT.qbp        build the project's output file unattended and exit
                        (also -c, /C, -C); Ctrl+C cancels; --console never opens a window;
                        --strict builds on the console and fails, keeping any earlier
                        output, when a page refers to a file the build cannot pack
  --show PROJECT.qbp    print every stored field as Name="value", in file order
  --set F=V ... PROJECT.qbp
                        change fields and save (a missing project file is created);
                        field names as --show prints them, relative paths are made absolute
  --list OUTPUT         check a .qbk or .exe output and list its settings and entries
  --extract OUTPUT DIR  write every entry's file into DIR as NNNN-NAME
  --help                show this text
  --version             show the version

Exit codes: 0 success, 1 failure, 2 wrong usage.
Environment: QUOBEL_DRIVES (more drives, "C=/mnt/win;D=/srv/d"), QUOBEL_HOME (program
folder with QbkView.exe and Branding/), QUOBEL_CONFIG_DIR (settings folder).
)";
}

bool IsConsoleCommand(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (a == "--console" || a == "--strict") return true;
    if (args.empty()) return false;
    const std::string& first = args[0];
    return first == "--help" || first == "-h" || first == "--version" || first == "--show" ||
           first == "--set" || first == "--list" || first == "--extract";
}

bool DisplayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* v = std::getenv(name);
        if (v && *v) return true;
    }
    return false;
}

int RunCommandLine(const std::vector<std::string>& argsIn) {
    std::vector<std::string> args;
    bool strict = false;
    for (const std::string& a : argsIn) {
        if (a == "--strict")
            strict = true;
        else if (a != "--console")
            args.push_back(a);
    }
    if (args.empty()) return Usage("no display for the main window; give a command");
    const std::string& first = args[0];
    if (strict && !IsBuildSwitch(first)) return Usage("--strict goes with /c");
    if (first == "--help" || first == "-h") {
        std::cout << HelpText();
        return kOk;
    }
    if (first == "--version") {
        std::cout << "quobel " << kProductVersion << "\n";
        return kOk;
    }
    if (first == "--show") {
        if (args.size() != 2) return Usage("--show takes one project file");
        return Show(args[1]);
    }
    if (first == "--set") {
        if (args.size() < 3) return Usage("--set takes Field=value pairs and a project file");
        return Set(std::vector<std::string>(args.begin() + 1, args.end() - 1), args.back());
    }
    if (first == "--list") {
        if (args.size() != 2) return Usage("--list takes one output file");
        return List(args[1]);
    }
    if (first == "--extract") {
        if (args.size() != 3) return Usage("--extract takes an output file and a folder");
        return Extract(args[1], args[2]);
    }
    if (IsBuildSwitch(first)) {
        if (args.size() < 2) return Usage("/c takes a project file");
        return BatchBuild(args[1], strict);
    }
    if (first.size() > 1 && first[0] == '-') return Usage("unknown option '" + first + "'");
    return Usage("no display for the main window; to build, use: quobel /c " + first);
}

}  // namespace quobel
