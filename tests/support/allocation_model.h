// allocation_model: the allocations the program makes, in their order, with
// the bytes each one asks for and the message its failure records; the
// allocation-failure tests and their fuzz target expect exactly these.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct Allocation {
    std::string message;    // what its failure records
    size_t size;            // the bytes asked for
    size_t input_done = 0;  // bytes of input whose commands ran before it
};

/// Those of running one command line that a line string holds as text: the
/// line string's growth past 39 characters, the private copy, and for
/// insert the new node.
std::vector<Allocation> allocations_of_line(const std::string& text);

/// Those of a whole run on input: the header; for each line piece, the line
/// buffer and then those of its line; and the line buffer of the read that
/// meets the end of input.
std::vector<Allocation> allocations_of_run(const std::string& input);
