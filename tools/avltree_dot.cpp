// avltree-dot: reads what avltree writes, from the files named or from
// standard input, and writes each listed tree as a Graphviz DOT graph on
// standard output:
//
//     printf 'insert 2\ninsert 1\ninsert 3\nlist\n' | avltree | avltree-dot | dot -Tsvg > tree.svg
//
// Exit status 0 on success; 1 when a file can't be read or the output can't
// be written; 2, with nothing on standard output, for a usage error or
// input that is not the program's output. Each failure is one line on
// standard error.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "listing_dot.h"

namespace {

constexpr char usage[] = "Usage: avltree-dot [FILE]...\n"
                         "Draws each tree that avltree lists, in the files named or on standard input\n"
                         "(\"-\" or none), as a Graphviz DOT graph on standard output:\n"
                         "\n"
                         "    avltree < commands.txt | avltree-dot > trees.dot && dot -Tsvg -O trees.dot\n"
                         "\n"
                         "The program's answers to unknown words and its failure report between the\n"
                         "listings are passed over.\n"
                         "\n"
                         "      --help     show this help and exit\n"
                         "      --version  show the version and exit\n";

// The whole of a file, or of standard input for "-". False, with *error set
// to the system's reason, when it can't be read.
bool read_whole(const std::string& path, std::string* text, std::string* error)
{
    FILE* file = path == "-" ? stdin : fopen(path.c_str(), "r");
    if (file == nullptr) {
        *error = strerror(errno);
        return false;
    }
    char chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, file)) > 0)
        text->append(chunk, n);
    bool ok = ferror(file) == 0;
    if (!ok)
        *error = strerror(errno);
    if (file != stdin)
        fclose(file);
    return ok;
}

// Writes text to standard output and closes it; false, with *error set to the
// system's reason, when any of it was lost.
bool write_and_close(const std::string& text, std::string* error)
{
    bool ok = fwrite(text.data(), 1, text.size(), stdout) == text.size() && fflush(stdout) == 0;
    if (!ok)
        *error = strerror(errno);
    if (fclose(stdout) != 0 && ok) {
        *error = strerror(errno);
        ok = false;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> paths;
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (options_end || arg == "-" || arg.substr(0, 1) != "-") {
            paths.emplace_back(arg);
        } else if (arg == "--") {
            options_end = true;
        } else if (arg == "--help") {
            fputs(usage, stdout);
            return 0;
        } else if (arg == "--version") {
            puts("avltree-dot " AVLTREE_VERSION);
            return 0;
        } else {
            fprintf(stderr, "avltree-dot: unknown option %s; try avltree-dot --help\n", argv[i]);
            return 2;
        }
    }
    if (paths.empty())
        paths.emplace_back("-");

    std::string graphs;
    int graph_count = 0;
    for (const std::string& path : paths) {
        std::string text;
        std::string error;
        const char* name = path == "-" ? "standard input" : path.c_str();
        if (!read_whole(path, &text, &error)) {
            fprintf(stderr, "avltree-dot: %s: %s\n", name, error.c_str());
            return 1;
        }
        std::istringstream in(text);
        if (!convert_listings_to_dot(in, &graphs, &graph_count, &error)) {
            fprintf(stderr, "avltree-dot: %s:%s\n", name, error.c_str());
            return 2;
        }
    }
    std::string error;
    if (!write_and_close(graphs, &error)) {
        fprintf(stderr, "avltree-dot: write error: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
