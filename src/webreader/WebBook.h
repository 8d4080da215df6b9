// The web book: one .html file that any browser opens from the file system. It is the
// page of the web reader (its style, script and texts) followed by the book's container,
// whole and unchanged but for its offsets, which count from the file's first byte as in a
// stand-alone executable. The page reads the container's bytes from its own document text:
// the file is declared windows-1252 (every byte one character) and the container stands in
// a raw-text element that runs to the end of the file. What the HTML parser changes (a CR
// becomes LF, CR LF one LF, NUL U+FFFD) is put back with a list of the CR positions that the
// page carries, with a copy of the file table, ahead of the container.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "build/RandomAccessFile.h"

namespace quobel {

class OutputStream;

struct WebBookLayout {
    uint64_t containerOffset = 0;  // where the container's header begins
    uint64_t size = 0;             // of the whole web book
    std::string dataElement;       // the raw-text element that holds the container
};

// Writes the web book of the container in source (a .qbk, a stand-alone executable or
// another web book; found and verified as ContainerReader does) to out, which must be
// empty. Throws ContainerError for a source that is no sound container.
WebBookLayout WriteWebBook(const RandomAccessFile& source, OutputStream& out);

// The positions of the CR bytes in bytes, each as position * 2 + 1 when an LF follows it
// (the parser turns the pair into one LF) and position * 2 otherwise; position is counted
// from base.
void FindCarriageReturns(std::string_view bytes, uint64_t base, char next,
                         std::vector<uint64_t>& out);
// The list as the page's script decodes it: each difference from the value before as
// five-bit groups, low first, one character per group of the alphabet A-Z a-z 0-9 - _,
// with 32 added while more groups follow.
std::string EncodeCarriageReturns(const std::vector<uint64_t>& values, uint64_t previous = 0);

// The reader's texts in every language, as a JSON object: each text's identifier (and
// "Languages" for the language names) to its twelve strings; only ASCII, the rest as \u
// escapes.
std::string WebReaderTextsJson();
// The presentation switches, as a JSON object: each stored field's name to the value that
// turns it on and what any other value means.
std::string WebReaderSwitchesJson();

}  // namespace quobel
