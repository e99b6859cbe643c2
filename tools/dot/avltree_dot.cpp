// avltree-dot: reads what avltree writes, from the files named or from
// standard input, and writes each listed tree as a Graphviz DOT graph, laid
// out for neato -n2 and drawable by dot:
//
//     printf 'insert 2\ninsert 1\ninsert 3\nlist\n' | avltree | avltree-dot | neato -n2 -Tsvg > tree.svg
//
// Inputs are read in chunks and each graph is written as soon as its listing
// is complete, so memory grows with the largest tree, not with a line or a
// file. Exit status 0 on success; 1 when a file can't be read or holds no
// listing, the output can't be written, memory runs out, or --check finds a
// tree that is not an AVL tree; 2 for a usage error or input that is not the
// program's output. Each failure is one line on standard error.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "line_input.h"
#include "listing_dot.h"
#include "listing_reader.h"
#include "stream_output.h"
#include "syserror.h"
#include "tool_messages.h"
#include "tool_platform.h"

namespace {

constexpr char usage[] = "Usage: avltree-dot [OPTION]... [FILE]...\n"
                         "Draws each tree that avltree lists, in the files named or on standard input\n"
                         "(\"-\" or none), as a Graphviz DOT graph on standard output. Each node has a\n"
                         "pinned position from avltree-dot's own tidy layout, which neato -n2 draws in\n"
                         "seconds at any size; dot lays the graph out itself, slowly for large trees:\n"
                         "\n"
                         "    avltree < commands.txt | avltree-dot | neato -n2 -Tsvg > tree.svg\n"
                         "\n"
                         "The program's answers to unknown words and its failure report between the\n"
                         "listings are passed over; a failure report is mentioned on standard error.\n"
                         "\n"
                         "      --heights  show each node's height and balance factor (the right\n"
                         "                 subtree's height minus the left's)\n"
                         "      --nil      draw empty subtrees as small null leaves\n"
                         "      --caption  title each picture with its listing's number, and with the\n"
                         "                 file's name when there are several files\n"
                         "      --caption=TEXT, --title TEXT\n"
                         "                 title each picture with TEXT instead\n"
                         "      --check    verify that each tree is an AVL tree: in-order values never\n"
                         "                 decrease, and at each node the subtree heights differ by at\n"
                         "                 most one\n"
                         "  -o PREFIX      write the graphs to PREFIX-1.dot, PREFIX-2.dot, ... instead\n"
                         "                 of standard output, one file each\n"
                         "      --help     show this help and exit (on Windows, /? too)\n"
                         "      --version  show the version and exit\n"
                         "\n"
                         "One picture per step of a session, with a list command after each step:\n"
                         "\n"
                         "    avltree < session.txt | avltree-dot --caption -o step\n"
                         "    for f in step-*.dot; do neato -n2 -Tsvg -O \"$f\"; done\n"
                         "\n"
                         "One picture with a title of its own:\n"
                         "\n"
                         "    avltree < rotation.txt | avltree-dot --heights --title 'after a double rotation' \\\n"
                         "      | neato -n2 -Tpng > rotation.png\n"
                         "\n"
                         "Exit status: 0 when every tree was drawn; 1 when a file can't be read or\n"
                         "holds no listing, the output can't be written, memory runs out, or --check\n"
                         "finds a tree that is not an AVL tree; 2 for a usage error or input that is\n"
                         "not avltree's output.\n";

struct Options {
    DotOptions dot;
    bool numbered_captions = false;
    std::string title;  // every picture's caption, when it is not empty
    bool check = false;
    bool to_files = false;
    std::string prefix;
    std::vector<std::string> paths;
};

// Where graphs go: standard output, or a file of -o. Written until a write
// first fails, as the program's own standard output is.
class GraphOutput : public TextSink {
public:
    explicit GraphOutput(FILE* stream) : out_{stream, nullptr} { }

    void write(std::string_view text) override { write_stream_output(&out_, text.data(), text.size()); }

    bool intact() const { return out_.failure == nullptr; }

    /// Flushes and closes it: false when anything given to it was lost, and
    /// failure() says why.
    bool close() { return close_stream_output(&out_); }
    const char* failure() const { return out_.failure; }

private:
    StreamOutput out_;
};

// Closes standard output; false, with the message written, when anything
// given to it was lost.
bool close_standard_output(GraphOutput& out)
{
    if (out.close())
        return true;
    fprintf(stderr, "avltree-dot: write error: %s\n", out.failure());
    return false;
}

// Reads the inputs in turn and writes their graphs. Each input's lines go
// to a listing reader; each tree it completes is written at once.
class Conversion {
public:
    Conversion(const Options& options, GraphOutput& out) : options_(options), out_(out) { }

    /// Converts one input. False when the run must stop: the input is not
    /// the program's output, --check found a broken tree, or output failed.
    bool convert(const std::string& path);

    int status() const { return status_; }

private:
    bool take(ListingReader::Event event, const ListingReader& reader);
    bool write_graph(const ListedTree& tree);
    bool stop(int status)
    {
        status_ = status;
        return false;
    }

    const Options& options_;
    GraphOutput& out_;
    int status_ = 0;
    int64_t graphs_ = 0;
    std::string name_;  // of the input being read, as messages show it
    int64_t listings_ = 0;
};

bool Conversion::convert(const std::string& path)
{
    name_ = shown_name(path);
    listings_ = 0;
    FILE* file = stdin;
    if (path == "-")
        read_stream_as_bytes(stdin);
    else
        file = fopen(path.c_str(), "rb");
    if (file == nullptr) {
        fprintf(stderr, "avltree-dot: %s: %s\n", name_.c_str(), strerror(errno));
        status_ = 1;
        return true;
    }
    LineInput input(file);
    ListingReader reader(options_.check);
    bool go_on = true;
    for (;;) {
        LineInput::Result result = input.next();
        if (result == LineInput::Result::read_error) {
            fprintf(stderr, "avltree-dot: %s: %s\n", name_.c_str(), describe_stream_error(errno));
            status_ = 1;
            break;
        }
        if (result == LineInput::Result::utf16) {
            fprintf(stderr,
                    "avltree-dot: %s: UTF-16 text, which avltree never writes; give its output as it wrote it\n",
                    name_.c_str());
            go_on = stop(2);
            break;
        }
        bool at_end = result == LineInput::Result::end;
        go_on = take(at_end ? reader.finish() : reader.read_line(input.tabs(), input.rest()), reader);
        if (!go_on)
            break;
        if (at_end) {
            if (listings_ == 0) {
                fprintf(stderr, "avltree-dot: %s: no listing\n", name_.c_str());
                status_ = 1;
            }
            break;
        }
    }
    if (file != stdin)
        fclose(file);
    return go_on;
}

bool Conversion::take(ListingReader::Event event, const ListingReader& reader)
{
    using Event = ListingReader::Event;
    switch (event) {
    case Event::none:
        return true;
    case Event::tree:
        return write_graph(reader.tree());
    case Event::report: {
        // The program failed there; what it listed before is drawn.
        std::string messages = reader.report();
        for (char& c : messages)
            c = c == '\n' ? ' ' : c;
        if (!messages.empty())
            messages.pop_back();
        fprintf(stderr, "avltree-dot: %s:%llu: avltree failed%s%s\n", name_.c_str(),
                static_cast<unsigned long long>(reader.report_line()), messages.empty() ? "" : ": ", messages.c_str());
        return true;
    }
    case Event::error:
    case Event::not_an_avl:
        fprintf(stderr, "avltree-dot: %s:%llu: %s\n", name_.c_str(),
                static_cast<unsigned long long>(reader.error_line()), reader.error().c_str());
        return stop(event == Event::error ? 2 : 1);
    }
    return true;
}

bool Conversion::write_graph(const ListedTree& tree)
{
    ++graphs_;
    ++listings_;
    DotOptions dot = options_.dot;
    dot.caption = options_.title;
    if (options_.numbered_captions) {
        dot.caption = "listing " + std::to_string(listings_);
        if (options_.paths.size() > 1)
            dot.caption = name_ + ", " + dot.caption;
    }
    if (!options_.to_files) {
        write_dot_graph(tree, graphs_, dot, out_);
        return out_.intact() || stop(1);
    }
    std::string path = options_.prefix + "-" + std::to_string(graphs_) + ".dot";
    FILE* file = fopen(path.c_str(), "w");
    const char* failure = file == nullptr ? strerror(errno) : nullptr;
    if (file != nullptr) {
        GraphOutput output(file);
        write_dot_graph(tree, graphs_, dot, output);
        if (!output.close())
            failure = output.failure();
    }
    if (failure != nullptr) {
        fprintf(stderr, "avltree-dot: %s: %s\n", shown_name(path).c_str(), failure);
        return stop(1);
    }
    return true;
}

// Writes the line of a usage error; false, with *status set.
bool usage_error(const std::string& what, int* status)
{
    write_tool_message("avltree-dot", usage_error_message("avltree-dot", what));
    *status = usage_error_status;
    return false;
}

// The options and files of the command line. False when the run ends here,
// with *status set: after the help or the version, or a usage error's
// message.
bool parse_arguments(int argc, char** argv, Options* options, GraphOutput& out, int* status)
{
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        bool help = arg == "--help" || (!options_end && is_platform_help_switch(arg));
        if (options_end || arg == "-" || (!arg.starts_with('-') && !help)) {
            options->paths.emplace_back(arg);
        } else if (help || arg == "--version") {
            out.write(help ? usage : "avltree-dot " AVLTREE_VERSION "\n");
            *status = close_standard_output(out) ? 0 : 1;
            return false;
        } else if (arg == "--") {
            options_end = true;
        } else if (arg == "--heights") {
            options->dot.heights = true;
        } else if (arg == "--nil") {
            options->dot.null_leaves = true;
        } else if (arg == "--caption") {
            options->numbered_captions = true;
            options->title.clear();
        } else if (arg.starts_with("--caption=")) {
            options->numbered_captions = false;
            options->title = arg.substr(sizeof "--caption=" - 1);
        } else if (arg == "--title") {
            if (++i == argc)
                return usage_error("--title needs a TEXT for the caption", status);
            options->numbered_captions = false;
            options->title = argv[i];
        } else if (arg == "--check") {
            options->check = true;
        } else if (arg == "-o") {
            if (++i == argc)
                return usage_error("-o needs a PREFIX for the file names", status);
            options->to_files = true;
            options->prefix = argv[i];
        } else {
            return usage_error("unknown option " + shown_name(argv[i]), status);
        }
    }
    if (options->paths.empty())
        options->paths.emplace_back("-");
    return true;
}

int run(int argc, char** argv)
{
    GraphOutput out(stdout);
    Options options;
    if (int status = 0; !parse_arguments(argc, argv, &options, out, &status))
        return status;
    Conversion conversion(options, out);
    for (const std::string& path : options.paths) {
        if (!conversion.convert(path))
            break;
    }
    bool written = close_standard_output(out);
    return conversion.status() != 0 ? conversion.status() : written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        fputs("avltree-dot: out of memory\n", stderr);
        return 1;
    }
}
