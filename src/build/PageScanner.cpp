#include "build/PageScanner.h"

#include <vector>

#include "platform/Strings.h"

namespace quobel {

namespace {

constexpr unsigned kPumpInterval = 256;

inline char Up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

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

}  // namespace

bool ScanAttribute(std::string_view text, std::string& out, std::string_view attribute, bool& inTag,
                   ValueResolver& resolver) {
    const std::string name(attribute);
    const std::string nameEq = name + "=";
    std::string token;
    std::vector<size_t> rawPos;  // where each collected character stood in text
    const size_t n = text.size();
    out.clear();
    out.reserve(n + n / 8);
    size_t i = 0;
    if (!resolver.Continue()) return false;
    unsigned sincePump = 0;
    while (i < n) {
        // The user interface is kept alive every few hundred characters; that is often
        // enough for a prompt cancel and keeps the scan itself cheap.
        if (++sincePump == kPumpInterval) {
            sincePump = 0;
            if (!resolver.Continue()) return false;
        }
        if (!inTag && text[i] != '<') {
            // Text outside tags is never scanned: copy it up to the next "<" at once.
            size_t next = text.find('<', i);
            if (next == std::string_view::npos) next = n;
            out.append(text.substr(i, next - i));
            token.clear();
            i = next;
            continue;
        }
        const char c = Up(text[i]);
        if (c == '<') inTag = true;
        if (c == '>') inTag = false;
        if (!inTag) {
            token.clear();
            out += text[i++];
            continue;
        }
        if (token == name && c == '=') {
            token = nameEq;
            out += text[i++];
            continue;
        }
        if ((token == name || token == nameEq) && IsBlank(c)) {
            out += text[i++];
            continue;
        }
        if (token == nameEq) {
            // Collect the value that starts at i.
            char quote = ' ';
            size_t spanStart = i;
            size_t j = i;
            if (text[i] == '"' || text[i] == '\'') {
                quote = text[i];
                out += text[i];
                spanStart = i + 1;
            } else {
                --j;  // the character at i belongs to the value (wraps for i == 0; never read)
            }
            token.clear();
            rawPos.clear();
            bool terminated = false;
            for (;;) {
                ++j;
                if (j >= n) break;
                char ch = text[j];
                if (ch != '\r' && ch != '\n' && ch != '\t' && ch != quote && ch != '>') {
                    token += ch;
                    rawPos.push_back(j);
                }
                if (ch == quote || (ch == '>' && quote == ' ')) {
                    terminated = true;
                    break;
                }
                if (j == n - 1) break;
            }
            size_t spanEnd = terminated ? j : n;  // the terminator itself is not replaced
            size_t resume = terminated ? j + 1 : n;

            // Trim, split off the fragment, and pick the URL part of a refresh value.
            size_t lead = 0, tail = token.size();
            while (lead < tail && static_cast<unsigned char>(token[lead]) <= ' ') ++lead;
            while (tail > lead && static_cast<unsigned char>(token[tail - 1]) <= ' ') --tail;
            std::optional<std::string> replacement;
            size_t replaceFrom = spanStart;
            std::string value = token.substr(lead, tail - lead);
            if (!value.empty() && value[0] != '#') {
                ScannedValue v;
                v.attribute = attribute;
                size_t hash = value.find('#');
                if (hash != std::string::npos) {
                    v.fragment = value.substr(hash);
                    value.resize(hash);
                }
                size_t urlStart = 0;  // within value
                if (attribute == "CONTENT" && !value.empty() && value[0] >= '0' && value[0] <= '9' &&
                    value.find(';') != std::string::npos) {
                    size_t url = FindNoCase(value, "URL");
                    if (url != std::string::npos) {
                        v.refresh = true;
                        size_t eq = value.find('=', url + 3);
                        urlStart = eq == std::string::npos ? url + 3 : eq + 1;
                        value = value.substr(urlStart);
                    }
                }
                v.value = std::move(value);
                if (!v.value.empty()) {
                    replacement = resolver.Replacement(v);
                    if (v.refresh) {
                        size_t k = lead + urlStart;
                        replaceFrom = k < rawPos.size() ? rawPos[k] : spanEnd;
                    }
                }
            }
            if (replacement) {
                out.append(text.substr(spanStart, replaceFrom - spanStart));
                out += *replacement;
            } else {
                out.append(text.substr(spanStart, spanEnd - spanStart));
            }
            out.append(text.substr(spanEnd, resume - spanEnd));
            i = resume;
            continue;
        }
        if (c == name[0]) {
            if (MatchesAt(text, i, name)) {
                token = name;
                out.append(text.substr(i, name.size()));
                i += name.size();
                continue;
            }
        } else {
            token.clear();
        }
        out += text[i++];
    }
    return true;
}

void DecodePercentEscapes(std::string& reference) {
    size_t p = reference.find('%');
    // 1-based: decode while 2 <= p <= length - 2.
    while (p != std::string::npos && p + 1 >= 2 && p + 1 <= reference.size() - 2) {
        int hi = HexValue(reference[p + 1]), lo = HexValue(reference[p + 2]);
        if (hi < 0 || lo < 0) return;
        reference.replace(p, 3, 1, static_cast<char>(hi * 16 + lo));
        p = reference.find('%');
    }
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
