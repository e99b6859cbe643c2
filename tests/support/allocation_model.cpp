#include "allocation_model.h"

#include <algorithm>
#include <sstream>

std::vector<std::string> allocations_of_line(const std::string& text)
{
    std::vector<std::string> messages;
    if (text.size() >= 40)
        messages.emplace_back("Failed to malloc in expand_name.\n");
    messages.emplace_back("execute_command: malloc failed.\n");
    // In the C locale these are the bytes the shell splits at.
    std::string command;
    std::istringstream(text) >> command;
    if (command == "insert")
        messages.emplace_back("insert_value_totree_1: malloc failed.\n");
    return messages;
}

std::vector<Allocation> allocations_of_run(const std::string& input)
{
    std::vector<Allocation> allocations = {{"do_things: malloc failed.\n", 0}};
    size_t begin = 0;
    while (begin < input.size()) {
        // A read takes at most 1023 bytes and stops after a newline; the
        // line string holds the text up to the newline or a NUL byte.
        size_t newline = input.find('\n', begin);
        size_t end = std::min(newline == std::string::npos ? input.size() : newline + 1, begin + 1023);
        std::string piece = input.substr(begin, end - begin);
        allocations.push_back({"accept_command: malloc failed.\n", begin});
        for (std::string& message : allocations_of_line(piece.substr(0, piece.find_first_of(std::string("\n\0", 2)))))
            allocations.push_back({std::move(message), begin});
        begin = end;
    }
    allocations.push_back({"accept_command: malloc failed.\n", input.size()});
    return allocations;
}
