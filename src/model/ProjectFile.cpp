/*
 * Turns ProjectSettings into the project file's bytes and back, and wraps both with the
 * file-system checks and the one message shown on failure. Composing walks StoredFields, scrambles
 * the body and prefixes the 21-byte header: magic, two-digit version, six-character length and the
 * checksum of the scrambled bytes. Parsing checks the header in that order, verifies the checksum,
 * then unscrambles and walks the same field list, skipping fields newer than the file's version.
 */
#include "model/ProjectFile.h"

#include <stdexcept>

#include "model/Cipher.h"
#include "model/Texts.h"
#include "platform/FileSystem.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Strings.h"

namespace quobel {

namespace {

constexpr const char* kMagic = "*QBP*";
constexpr const char* kCaption = "Quobel";

// Fields 1 to 5 end with "|" (the output type, a single character, has none).
bool EndsWithBar(const FieldInfo& f) {
    return f.width == 0;
}

void ShowLoadFailure(Messages& messages, const Texts& texts, LoadResult r) {
    MessageIcon icon = r == LoadResult::Unreadable ? MessageIcon::Error : MessageIcon::Warning;
    // Each LoadResult value is the number of its TextId, so the cast picks the message text.
    messages.Show(kCaption, texts.Text(static_cast<int>(r)), icon, MessageButtons::Ok);
}

}  // namespace

std::string ComposeProjectBody(const ProjectSettings& s) {
    std::string body;
    for (const FieldInfo& f : StoredFields()) {
        std::string v = f.get(s);
        // Fixed fields are filled to their width with leading blanks, so an empty password becomes
        // 20 blanks; FixedText already keeps every value within its width.
        if (EndsWithBar(f))
            body += v + "|";
        else
            body += PadLeft(v, f.width);
    }
    return body;
}

std::string ComposeProjectFile(const ProjectSettings& s) {
    std::string scrambled = ScrambleText(ComposeProjectBody(s));
    // Example: a 300-byte scrambled body gets "*QBP*", "05", "   300" and its checksum, 21 bytes
    // before the body.
    return std::string(kMagic) + ZeroPad(kProjectVersion, 2) +
           PadLeft(std::to_string(scrambled.size()), 6) + ChecksumText(scrambled) + scrambled;
}

void ParseProjectBody(std::string_view body, int version, ProjectSettings& s) {
    size_t p = 0;
    // The text from p to the next "|" (or to the end), p then after that "|".
    auto untilBar = [&]() {
        size_t bar = body.find('|', p);
        std::string_view field =
            body.substr(p, bar == std::string_view::npos ? std::string_view::npos : bar - p);
        p = bar == std::string_view::npos ? body.size() : bar + 1;
        return Trim(field);
    };
    for (const FieldInfo& f : StoredFields()) {
        if (version < f.sinceVersion) {
            // A file older than version 5 has no LanguageMenu and gets "1", not a new project's
            // value; other missing fields keep what the caller set.
            if (std::string_view(f.name) == "LanguageMenu") f.set(s, "1");
            continue;
        }
        if (EndsWithBar(f)) {
            f.set(s, untilBar());
        } else if (std::string_view(f.name) == "OutputType") {
            // The output type is one character without a bar; std::min keeps substr from throwing
            // when the body ended early.
            f.set(s, Trim(body.substr(std::min(p, body.size()), 1)));
            p = std::min(p + 1, body.size());
        } else {
            std::string_view v = body.substr(std::min(p, body.size()), f.width);
            // Fixed fields are taken with their padding blanks; a body that ends early gives short
            // or empty values.
            f.set(s, v);
            p += v.size();
        }
    }
}

LoadResult ParseProjectFile(std::string_view bytes, ProjectSettings& s) {
    if (bytes.size() < kProjectHeaderSize) return LoadResult::NotProject;
    if (bytes.substr(0, 5) != kMagic) return LoadResult::NotProject;
    std::string_view ver = bytes.substr(5, 2);
    if (!AllDigits(ver)) return LoadResult::NotProject;
    int version = (ver[0] - '0') * 10 + (ver[1] - '0');
    // Checked before the length and the checksum, so a newer file is reported as Newer even if the
    // rest is damaged.
    if (version > kProjectVersion) return LoadResult::Newer;
    std::string len = Trim(bytes.substr(7, 6));
    for (char c : len)
        if (c < '0' || c > '9') return LoadResult::NotProject;
    if (len.empty())
        return LoadResult::Unreadable;  // blanks pass the digit test but hold no number
    size_t n = std::stoul(len);
    // The buffer holds 65,001 bytes in all; a longer body is no project of ours.
    if (n > kProjectBufferSize - kProjectHeaderSize) return LoadResult::NotProject;
    std::string_view stored = bytes.substr(13, 8);
    if (bytes.size() < kProjectHeaderSize + n) return LoadResult::NotProject;
    std::string_view body = bytes.substr(kProjectHeaderSize, n);
    // The checksum covers the scrambled bytes and is compared as text, so only upper-case digits
    // match; s is untouched on every failure.
    if (ChecksumText(body) != stored) return LoadResult::NotProject;
    ParseProjectBody(UnscrambleText(body), version, s);
    return LoadResult::Loaded;
}

LoadResult LoadProject(ProjectSettings& s, const std::string& fileName, FileSystem& fs,
                       Messages& messages, const Texts& texts) {
    if (!fs.FileExists(fileName)) {
        ShowLoadFailure(messages, texts, LoadResult::Missing);
        return LoadResult::Missing;
    }
    LoadResult r;
    // Parsing goes into a copy, so a failed load leaves s as the caller reset it.
    ProjectSettings loaded = s;
    try {
        // A project file holds at most kProjectBufferSize bytes: a larger one (a sparse file
        // of gigabytes, one that grows while read) is refused without reading more.
        r = LoadResult::NotProject;
        if (fs.FileSize(fileName) <= kProjectBufferSize) {
            const std::string bytes = fs.ReadRange(fileName, 0, kProjectBufferSize + 1);
            if (bytes.size() <= kProjectBufferSize) r = ParseProjectFile(bytes, loaded);
        }
    } catch (const std::exception&) {
        r = LoadResult::Unreadable;
    }
    if (r != LoadResult::Loaded) {
        ShowLoadFailure(messages, texts, r);
        return r;
    }
    s = loaded;
    s.ProjectFileName = fileName;
    return r;
}

bool SaveProject(ProjectSettings& s, const std::string& fileName, FileSystem& fs,
                 Messages& messages, const Texts& texts) {
    // The format separates the texts with "|" and has no escape for it.
    for (const std::string* text : {&s.StartFile, &s.OutputFile, &s.BrandMarkFile, &s.FileTypes}) {
        if (text->find('|') != std::string::npos) {
            messages.Show(kCaption, FormatText(texts.Text(TextId::PathHasBar), {*text}),
                          MessageIcon::Error, MessageButtons::Ok);
            return false;
        }
    }
    std::string bytes = ComposeProjectFile(s);
    try {
        // The variable texts have no limit, so the composed file can exceed what a loader accepts;
        // the throw sends this to the same message as a failed write.
        if (bytes.size() > kProjectBufferSize) throw std::length_error("project too large");
        fs.WriteFileAtomically(fileName, bytes);
    } catch (const std::exception&) {
        messages.Show(kCaption, texts.Text(TextId::ProjectNotSaved), MessageIcon::Error,
                      MessageButtons::Ok);
        return false;
    }
    s.ProjectFileName = fileName;
    s.Saved = true;
    return true;
}

std::string WithProjectExtension(std::string_view name) {
    std::string n(name);
    // Example: "report" becomes "report.qbp"; "report.txt" stays as it is.
    if (ExtractFileExt(n).empty()) n += ".qbp";
    return Trim(n);
}

}  // namespace quobel
