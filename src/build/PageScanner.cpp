#include "build/PageScanner.h"

#include <algorithm>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/Strings.h"

namespace quobel {

namespace {

constexpr unsigned kPumpInterval = 256;
constexpr size_t kPumpBytes = 64 << 10;

inline char Up(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
inline bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool MatchesAt(std::string_view text, size_t i, std::string_view name) {
    if (i + name.size() > text.size()) return false;
    for (size_t k = 0; k < name.size(); ++k)
        if (Up(text[i + k]) != name[k]) return false;
    return true;
}

// Finds where the attribute's name stands next, in any case. Its first two letters are looked
// for together, sixteen positions at a time: a letter ORed with 0x20 is its lower case, and
// no other byte becomes a lower-case letter that way. The position found is kept until passed.
class NameFinder {
  public:
    NameFinder(std::string_view text, std::string_view name)
        : text_(text),
          name_(name),
          first_(static_cast<char>(name[0] | 0x20)),
          second_(name.size() > 1 ? static_cast<char>(name[1] | 0x20) : '\0') {}
    // The first position from "from" on where the name begins, or the text's size.
    size_t Next(size_t from) {
        if (found_ == kUnknown || found_ < from) found_ = Find(from);
        return found_;
    }

  private:
    static constexpr size_t kUnknown = static_cast<size_t>(-1);
    bool Starts(size_t at) const {
        return (text_[at] | 0x20) == first_ && (text_[at + 1] | 0x20) == second_ &&
               MatchesAt(text_, at, name_);
    }
    size_t Find(size_t from) const {
        const size_t n = text_.size();
        const char* p = text_.data();
        size_t i = from;
        if (name_.size() < 2) {
            for (; i < n; ++i)
                if (MatchesAt(text_, i, name_)) return i;
            return n;
        }
#ifdef __SSE2__
        const __m128i fold = _mm_set1_epi8(0x20);
        const __m128i first = _mm_set1_epi8(first_), second = _mm_set1_epi8(second_);
        for (; i + 17 <= n; i += 16) {
            const __m128i a =
                _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), fold);
            const __m128i b =
                _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1)), fold);
            unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(
                _mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, second))));
            for (; hits != 0; hits &= hits - 1) {
                const size_t at = i + static_cast<size_t>(__builtin_ctz(hits));
                if (MatchesAt(text_, at, name_)) return at;
            }
        }
#endif
        for (; i + 1 < n; ++i)
            if (Starts(i)) return i;
        return n;
    }
    std::string_view text_, name_;
    const char first_, second_;
    size_t found_ = kUnknown;
};

// A value as it stands in the page: a quoted value ends only at its closing quote, an
// unquoted one at the first space or ">"; CR, LF and TAB are dropped without ending it.
struct CollectedValue {
    size_t start = 0;        // its first character (after an opening quote)
    size_t end = 0;          // its terminator, or the end of the text
    size_t resume = 0;       // where scanning goes on
    std::string_view chars;  // the value without CR, LF, TAB: in the text unless dropped
    bool dropped = false;    // whether chars lost any of the text's characters
};

inline bool IsDropped(char ch) {
    return ch == '\r' || ch == '\n' || ch == '\t' || ch == '>';
}

// A value that loses characters is gathered in scratch, which chars then views.
CollectedValue CollectValue(std::string_view text, size_t at, std::string& scratch) {
    CollectedValue v;
    const char quote = (text[at] == '"' || text[at] == '\'') ? text[at] : ' ';
    v.start = quote == ' ' ? at : at + 1;
    size_t j = v.start;
    for (; j < text.size(); ++j) {
        const char ch = text[j];
        if (ch == quote || (ch == '>' && quote == ' ')) break;
        v.dropped = v.dropped || IsDropped(ch);
    }
    v.end = j;
    v.resume = j < text.size() ? j + 1 : j;
    std::string_view raw = text.substr(v.start, v.end - v.start);
    if (!v.dropped) {
        v.chars = raw;
    } else {
        scratch.clear();
        for (char ch : raw)
            if (!IsDropped(ch)) scratch += ch;
        v.chars = scratch;
    }
    return v;
}

// Where in the text the character at index k of the value's chars stands (its end for k
// past the last one).
size_t OriginOf(std::string_view text, const CollectedValue& c, size_t k) {
    if (!c.dropped) return std::min(c.start + k, c.end);
    for (size_t j = c.start; j < c.end; ++j) {
        if (IsDropped(text[j])) continue;
        if (k-- == 0) return j;
    }
    return c.end;
}

bool IsRefreshValue(std::string_view attribute, std::string_view value) {
    return attribute == "CONTENT" && !value.empty() && value[0] >= '0' && value[0] <= '9' &&
           value.find(';') != std::string_view::npos;
}

// What of a collected value is resolved, into v: trimmed, without its fragment, and for a
// refresh value only its URL part. replaceFrom is where in chars the replaced part begins.
// False for an empty value or one that is only a fragment. v is reused from value to value,
// so that its strings keep their room.
bool SplitValue(std::string_view attribute, std::string_view chars, size_t& replaceFrom,
                ScannedValue& v) {
    size_t lead = 0, tail = chars.size();
    while (lead < tail && static_cast<unsigned char>(chars[lead]) <= ' ') ++lead;
    while (tail > lead && static_cast<unsigned char>(chars[tail - 1]) <= ' ') --tail;
    std::string_view value = chars.substr(lead, tail - lead);
    if (value.empty() || value[0] == '#') return false;
    v.attribute = attribute;
    v.refresh = false;
    v.fragment.clear();
    if (size_t hash = value.find('#'); hash != std::string_view::npos) {
        v.fragment.assign(value.substr(hash));
        value = value.substr(0, hash);
    }
    replaceFrom = 0;
    if (IsRefreshValue(attribute, value)) {
        if (size_t url = FindNoCase(value, "URL"); url != std::string_view::npos) {
            v.refresh = true;
            size_t eq = value.find('=', url + 3);
            size_t urlStart = eq == std::string_view::npos ? url + 3 : eq + 1;
            value.remove_prefix(urlStart);
            replaceFrom = lead + urlStart;
        }
    }
    if (value.empty()) return false;
    v.value.assign(value);
    return true;
}

// Replaces the value where the resolver gives a replacement (for a refresh value only its
// URL part): out receives the text from copied up to the replaced part, then the replacement.
void ReplaceValue(std::string_view text, const CollectedValue& c, std::string_view attribute,
                  ValueResolver& resolver, ScannedValue& scratch, std::string& out, size_t& copied,
                  bool& changed) {
    size_t replaceFrom = 0;
    if (!SplitValue(attribute, c.chars, replaceFrom, scratch)) return;
    std::optional<std::string> replacement = resolver.Replacement(scratch);
    if (!replacement) return;
    const size_t from = replaceFrom > 0 ? OriginOf(text, c, replaceFrom) : c.start;
    if (!changed) {
        out.reserve(text.size() + text.size() / 8);
        changed = true;
    }
    out.append(text.substr(copied, from - copied));
    out += *replacement;
    copied = c.end;
}

}  // namespace

bool ScanAttributeChanges(std::string_view text, std::string& out, std::string_view attribute,
                          bool& inTag, ValueResolver& resolver, bool& changed) {
    // The token: nothing, the attribute's name, or the name followed by "=".
    enum class Token { None, Name, NameEq } token = Token::None;
    const size_t n = text.size();
    out.clear();
    changed = false;
    size_t copied = 0;  // the text before this stands in out once a value is replaced
    std::string dropped;
    ScannedValue scanned;
    if (!resolver.Continue()) return false;
    NameFinder finder(text, attribute);
    unsigned sincePump = 0;
    size_t skippedSincePump = 0;
    size_t i = 0;
    while (i < n) {
        // The user interface is kept alive every few hundred characters looked at one by
        // one, and every few dozen kilobytes passed at once; that is often enough for a
        // prompt cancel and keeps the scan itself cheap.
        if (++sincePump == kPumpInterval || skippedSincePump >= kPumpBytes) {
            sincePump = 0;
            skippedSincePump = 0;
            if (!resolver.Continue()) return false;
        }
        if (token == Token::None) {
            // With no name pending, nothing changes until the attribute's name stands inside
            // a tag: on the way there only "<" and ">" move in and out of tags, so the text
            // up to the name is passed at once and the last of them tells where the name
            // stands.
            const size_t at = finder.Next(i);
            for (size_t k = at; k > i; --k) {
                if (text[k - 1] == '<' || text[k - 1] == '>') {
                    inTag = text[k - 1] == '<';
                    break;
                }
            }
            skippedSincePump += at - i;
            i = at;
            if (i == n) break;
            i += attribute.size();
            // Inside a tag this is the attribute's name; outside one the next character
            // clears the token again, as text between tags names nothing.
            token = Token::Name;
            continue;
        }
        const char c = Up(text[i]);
        if (c == '<') inTag = true;
        if (c == '>') inTag = false;
        if (!inTag) {
            token = Token::None;
        } else if (token == Token::Name && c == '=') {
            token = Token::NameEq;
        } else if (token != Token::None && IsBlank(c)) {
            // Blanks may stand on either side of the "=".
        } else if (token == Token::NameEq) {
            CollectedValue value = CollectValue(text, i, dropped);
            ReplaceValue(text, value, attribute, resolver, scanned, out, copied, changed);
            // The token now holds the value's characters, which name the attribute only
            // when they are its name itself.
            const std::string_view chars = value.chars;
            const bool named =
                chars.size() >= attribute.size() && chars.substr(0, attribute.size()) == attribute;
            token = named && chars.size() == attribute.size() ? Token::Name
                    : named && chars.size() == attribute.size() + 1 && chars.back() == '='
                        ? Token::NameEq
                        : Token::None;
            i = value.resume;
            continue;
        } else if (c == attribute[0]) {
            // A failed comparison keeps the token as it was.
            if (MatchesAt(text, i, attribute)) {
                token = Token::Name;
                i += attribute.size();
                continue;
            }
        } else {
            token = Token::None;
        }
        ++i;
    }
    if (changed) out.append(text.substr(copied));
    return true;
}

bool ScanAttribute(std::string_view text, std::string& out, std::string_view attribute, bool& inTag,
                   ValueResolver& resolver) {
    bool changed = false;
    if (!ScanAttributeChanges(text, out, attribute, inTag, resolver, changed)) return false;
    if (!changed) out.assign(text);
    return true;
}

void DecodePercentEscapes(std::string& reference) {
    // The rule searches for the first "%" from the start again after every escape; the text
    // before the escape just decoded holds no "%", so the search can go on from there. The
    // decoded text is written behind a read position (w <= r) instead of shifting the rest,
    // which keeps a long run of escapes linear.
    const size_t n = reference.size();
    size_t r = reference.find('%');
    if (r == std::string::npos || r == 0) return;  // a "%" in the first position stops at once
    size_t w = r;
    while (r < n && reference[r] == '%') {
        if (r + 2 >= n) break;
        int hi = HexValue(reference[r + 1]), lo = HexValue(reference[r + 2]);
        if (hi < 0 || lo < 0) break;
        char decoded = static_cast<char>(hi * 16 + lo);
        r += 2;
        reference[r] = decoded;  // a decoded "%" is looked at again in its place
        if (decoded == '%') continue;
        reference[w++] = decoded;
        ++r;
        size_t next = reference.find('%', r);
        if (next == std::string::npos) next = n;
        while (r < next) reference[w++] = reference[r++];
    }
    while (r < n) reference[w++] = reference[r++];
    reference.resize(w);
}

std::string UrlToPath(std::string reference) {
    DecodePercentEscapes(reference);
    if (reference.find('/') == std::string::npos) return reference;
    reference = LowerAscii(reference);
    if (size_t f = reference.find("file:///"); f != std::string::npos)
        reference.erase(f, 8);
    else if (size_t g = reference.find("file://"); g != std::string::npos)
        reference.erase(g, 7);
    for (char& c : reference) {
        if (c == '|') c = ':';
        if (c == '/') c = '\\';
    }
    return reference;
}

}  // namespace quobel
