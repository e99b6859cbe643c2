/*
 * Builds one command line by appending each word in turn to the same string, quoting only those
 * that need it.
 */
#include "command_line_win32.h"

namespace {

void append_argument(std::string* line, const std::string& word)
{
    if (!line->empty())
        line->push_back(' ');
    if (!word.empty() && word.find_first_of(" \t\n\v\"") == std::string::npos) {
        *line += word;
        return;
    }
    line->push_back('"');
    size_t backslashes = 0;
    for (char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are doubled only before a quote, plus one to escape it: a\"b becomes
        // "a\\\"b", while a\b c keeps its single one.
        line->append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        line->push_back(c);
    }
    // The closing quote follows: the backslashes before it are doubled too.
    line->append(2 * backslashes, '\\');
    line->push_back('"');
}

}  // namespace

std::string windows_command_line(const std::vector<std::string>& words)
{
    std::string line;
    for (const std::string& word : words)
        append_argument(&line, word);
    return line;
}
