#include "allocation_model.h"

#include <algorithm>
#include <bit>
#include <sstream>

namespace {

// A tree node, and the header, which is one too.
constexpr size_t node_size = 32;
constexpr size_t line_buffer_size = 1024;

}  // namespace

std::vector<Allocation> allocations_of_line(const std::string& text)
{
    std::vector<Allocation> allocations;
    // The line string grows from its 40 bytes to a power of two with room
    // for the text, its terminator and 40 bytes more; the private copy is
    // the power of two that holds the text and its terminator.
    if (text.size() >= 40)
        allocations.push_back({"Failed to malloc in expand_name.\n", std::bit_ceil(text.size() + 41)});
    allocations.push_back({"execute_command: malloc failed.\n", std::bit_ceil(text.size() + 1)});
    // In the C locale these are the bytes the shell splits at.
    std::string command;
    std::istringstream(text) >> command;
    if (command == "insert")
        allocations.push_back({"insert_value_totree_1: malloc failed.\n", node_size});
    return allocations;
}

std::vector<Allocation> allocations_of_run(const std::string& input)
{
    std::vector<Allocation> allocations = {{"do_things: malloc failed.\n", node_size}};
    auto add = [&](Allocation allocation, size_t input_done) {
        allocation.input_done = input_done;
        allocations.push_back(std::move(allocation));
    };
    const Allocation line_buffer = {"accept_command: malloc failed.\n", line_buffer_size};
    size_t begin = 0;
    while (begin < input.size()) {
        // A read takes at most 1023 bytes and stops after a newline; the
        // line string holds the text up to the newline or a NUL byte.
        size_t newline = input.find('\n', begin);
        size_t end = std::min(newline == std::string::npos ? input.size() : newline + 1, begin + 1023);
        std::string piece = input.substr(begin, end - begin);
        add(line_buffer, begin);
        for (const Allocation& of_line :
             allocations_of_line(piece.substr(0, piece.find_first_of(std::string("\n\0", 2)))))
            add(of_line, begin);
        begin = end;
    }
    add(line_buffer, input.size());
    return allocations;
}
