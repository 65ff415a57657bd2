#pragma once
// A file of lines named on several threads: one thread reads the lines (as
// the one-thread run reads them, line ends and code pages alike) into parts
// of a few thousand lines, the others name the parts, and the texts come out
// in input order, so that the output is byte for byte the one-thread output.
// Memory holds a few parts a thread.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Streams.h"

namespace cli {

// One part of the input: its lines, and what naming them gave.
struct LinePart {
    size_t FirstLine = 0;  // the number of its first line
    // The lines, each ended by a line feed; a line that was too long is its
    // beginning, and listed in TooLong by its place in the part.
    std::string Lines;
    std::vector<size_t> TooLong;
    std::string Text, Aside;  // named: the output's text and standard error's
    bool Failed = false;
    size_t Inputs = 0, FailedInputs = 0;  // requests read, and failed
};

// Names one part's lines into its Out; one is made for each thread.
using PartNamer = std::function<void(LinePart& part)>;

// Threads for a file of `size` bytes: `asked` (from -j) if given, else every
// core for a file of 32 MB or more and one below.
unsigned ThreadsFor(unsigned asked, size_t size);

// Reads `source` to its end and names it on `threads` threads, each with a
// namer from `makeNamer`, writing each part's text to `out` in turn, with
// `joint` before a part's text when an earlier part wrote some, and its
// text for standard error after it, then `written(part)`.
void NameInParallel(LineSource& source, unsigned threads,
                    const std::function<PartNamer()>& makeNamer, std::string_view joint,
                    OutputFile& out, const std::function<void(const LinePart&)>& written);

}  // namespace cli
