// Finds the attribute values of a page (HREF, SRC, BACKGROUND, CONTENT) the way the build
// reads them, and writes the page anew with the values its resolver replaces. Also the
// conversion of a reference's text into a path.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quobel {

inline constexpr std::string_view kScannedAttributes[] = {"HREF", "SRC", "BACKGROUND", "CONTENT"};

// A value found in a page, ready to be resolved.
struct ScannedValue {
    std::string_view attribute;  // one of kScannedAttributes
    std::string value;           // trimmed, without fragment; for a refresh value its URL part
    std::string fragment;        // from the first "#" on, or empty
    bool refresh = false;        // a CONTENT value of the form "5; URL=next.htm"
};

class ValueResolver {
  public:
    virtual ~ValueResolver() = default;
    // The text that replaces the value (with its fragment), or nothing to leave it.
    virtual std::optional<std::string> Replacement(const ScannedValue& v) = 0;
    // Asked at the start of a pass and every few hundred characters; false stops the pass.
    virtual bool Continue() = 0;
};

// One pass for one attribute over text, written into out. inTag carries the in-tag state
// from pass to pass. Returns false when the resolver stopped it.
bool ScanAttribute(std::string_view text, std::string& out, std::string_view attribute, bool& inTag,
                   ValueResolver& resolver);
// The same pass, writing out only once the resolver replaces a value: changed tells whether
// it did; when not, out is empty and the pass leaves the text as it stands.
bool ScanAttributeChanges(std::string_view text, std::string& out, std::string_view attribute,
                          bool& inTag, ValueResolver& resolver, bool& changed);

// Decodes "%hh" escapes from the first "%" on, searching anew from the start after each; a
// "%" in the first position, or two characters that are not hexadecimal, stop decoding.
void DecodePercentEscapes(std::string& reference);
// Decodes escapes; a reference with "/" is lower-cased, loses its first "file:///" (or
// "file://"), and has "|" turned into ":" and "/" into "\".
std::string UrlToPath(std::string reference);

}  // namespace quobel
