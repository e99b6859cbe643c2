// avltree-diff: runs avltree and another program that reads the same
// commands on one script, and reports the first line after which their
// trees or their other output differ:
//
//     avltree-diff tests.txt -- ./mytree
//
// Exit status 0 when they agree on every line, 1 when they part, 2 for a
// usage error, a script that can't be read, a program that can't be
// started or that crashes, exits early or stops answering, or a report that
// can't be written.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "diff_platform.h"
#include "diff_report.h"
#include "diff_script.h"
#include "diff_search.h"
#include "listing_dot.h"
#include "stream_output.h"
#include "syserror.h"
#include "terminal.h"
#include "tool_messages.h"
#include "tool_numbers.h"
#include "tool_platform.h"

namespace {

constexpr char usage[] = "Usage: avltree-diff [OPTION]... SCRIPT -- PROGRAM [ARGUMENT]...\n"
                         "Runs avltree and PROGRAM, a tree program that reads the same commands, on the\n"
                         "lines of SCRIPT (\"-\" for standard input), with a list after each line, and\n"
                         "reports the first line after which their trees, or their other output,\n"
                         "differ: both trees, drawn sideways with the node where they part marked, and\n"
                         "what kind of difference it is. PROGRAM is run as it is, without a shell.\n"
                         "\n"
                         "    avltree-diff tests.txt -- ./mytree\n"
                         "\n"
                         "      --dot FILE         also write both trees of that line to FILE, as one\n"
                         "                         Graphviz graph, side by side, the nodes that differ\n"
                         "                         outlined (draw it with neato -n2)\n"
                         "      --timeout SECONDS  end a program that takes no input and writes nothing\n"
                         "                         on standard output for SECONDS (default 10)\n"
                         "      --help             show this help and exit (on Windows, /? too)\n"
                         "      --version          show the version and exit\n"
                         "\n"
                         "While avltree's tree is small, the trees are listed after every line; beyond\n"
                         "that at checkpoints, and the line is then found by bisection.\n"
                         "\n"
                         "Exit status: 0 when they agree on every line; 1 when they part; 2 for a usage\n"
                         "error, a script that can't be read, a program that can't be started, or one\n"
                         "that crashes, exits early or stops answering.\n";

constexpr double default_timeout = 10;
// The most a script may hold: 32 MiB, two million commands and more. A longer
// one is refused, so that a script without end (such as /dev/zero) is never
// read without bound.
constexpr size_t longest_script = size_t{32} << 20;
static_assert(longest_script == 33554432, "read_script's message names the size");
// A week: a longer time limit is no time limit.
constexpr double longest_timeout = 7 * 24 * 3600;

// The exit status of every failure.
constexpr int failure_status = 2;

struct Options {
    std::string script_path;
    std::vector<std::string> program;
    std::string dot_path;
    double timeout = default_timeout;
};

// Writes a message of avltree-diff's on standard error: a line, or a report
// of several. False, for a caller that gives up with it.
bool fail(std::string_view message)
{
    write_tool_message("avltree-diff", message);
    return false;
}

bool usage_error(const std::string& what, int* status)
{
    *status = usage_error_status;
    return fail(usage_error_message("avltree-diff", what));
}

bool parse_timeout(std::string_view text, double* seconds)
{
    return parse_decimal(text, seconds) && *seconds > 0 && *seconds <= longest_timeout;
}

// Writes text to standard output; false, with the message written, when it
// was not all written.
bool write_standard_output(std::string_view text)
{
    StreamOutput out{stdout, nullptr};
    write_stream_output(&out, text.data(), text.size());
    return close_stream_output(&out) || fail(std::string("write error: ") + out.failure);
}

// The options, SCRIPT and PROGRAM. False when the run ends here, with
// *status set: after the help or the version, or a usage error's message.
bool parse_arguments(int argc, char** argv, Options* options, int* status)
{
    int i = 1;
    for (; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg == "--help" || is_platform_help_switch(arg) || arg == "--version") {
            bool help = arg != "--version";
            *status = write_standard_output(help ? usage : "avltree-diff " AVLTREE_VERSION "\n") ? 0 : failure_status;
            return false;
        }
        if (arg == "--dot" || arg == "--timeout") {
            if (++i == argc)
                return usage_error(std::string(arg) + (arg == "--dot" ? " needs a FILE" : " needs SECONDS"), status);
            if (arg == "--dot")
                options->dot_path = argv[i];
            else if (!parse_timeout(argv[i], &options->timeout))
                return usage_error("--timeout needs a number of seconds above 0, not " + shown_name(argv[i]), status);
        } else if (arg.starts_with('-') && arg != "-") {
            return usage_error("unknown option " + shown_name(arg), status);
        } else if (!options->script_path.empty()) {
            return usage_error("one SCRIPT only, then -- and the PROGRAM", status);
        } else {
            options->script_path = arg;
        }
    }
    if (options->script_path.empty())
        return usage_error("no SCRIPT", status);
    if (i == argc)
        return usage_error("no PROGRAM: give it after --", status);
    options->program.assign(argv + i, argv + argc);
    return true;
}

// The whole script, byte for byte. False, with the message written, when
// it can't be read or is longer than longest_script.
bool read_script(const std::string& path, std::string* bytes)
{
    FILE* file = stdin;
    if (path == "-")
        read_stream_as_bytes(stdin);
    else
        file = fopen(path.c_str(), "rb");
    const char* failure = file == nullptr ? strerror(errno) : nullptr;
    if (file != nullptr) {
        // A file's bytes are read into room made once at its size, as far as
        // a script may hold, rather than into room that doubles as it fills.
        // A stream that can't seek, such as a pipe, tells no size.
        if (file != stdin && fseek(file, 0, SEEK_END) == 0) {
            long size = ftell(file);
            if (size > 0)
                bytes->reserve(std::min(static_cast<size_t>(size), longest_script + 1));
            rewind(file);
        }
        char chunk[1 << 16];
        size_t n;
        while (bytes->size() <= longest_script && (n = fread(chunk, 1, sizeof chunk, file)) > 0)
            bytes->append(chunk, n);
        if (ferror(file))
            failure = describe_stream_error(errno);
        else if (bytes->size() > longest_script)
            failure = "longer than 32 MiB (33,554,432 bytes), the most a script may hold";
        if (file != stdin)
            fclose(file);
    }
    return failure == nullptr || fail(shown_name(path) + ": " + failure);
}

// Where the picture goes: a file, written until a write first fails.
class PictureOutput : public TextSink {
public:
    explicit PictureOutput(FILE* file) : out_{file, nullptr} { }

    void write(std::string_view text) override { write_stream_output(&out_, text.data(), text.size()); }

    /// Closes the file; false, with the message written, when anything was
    /// lost.
    bool close(const std::string& path)
    {
        return close_stream_output(&out_) || fail(shown_name(path) + ": " + out_.failure);
    }

private:
    StreamOutput out_;
};

bool write_picture(const DiffSearch& search, const ReportNames& names, const std::string& path)
{
    FILE* file = fopen(path.c_str(), "w");
    if (file == nullptr) {
        const char* why = strerror(errno);
        return fail(shown_name(path) + ": " + why);
    }
    PictureOutput picture(file);
    write_parting_picture(search, names, picture);
    return picture.close(path);
}

int run(int argc, char** argv)
{
    Options options;
    if (int status = 0; !parse_arguments(argc, argv, &options, &status))
        return status;
    std::string bytes;
    if (!read_script(options.script_path, &bytes))
        return failure_status;
    DiffPrograms programs{{}, options.program, options.timeout};
    std::string here;  // the avltree beside avltree-diff
    if (std::string why; !find_avltree_beside_this_program(&here, &why)) {
        fail("cannot find the avltree beside avltree-diff: " + why);
        return failure_status;
    }
    programs.here = {here};
    Script script(std::move(bytes));
    DiffSearch search = search_difference(script, programs);
    ReportNames names{shown_name(options.script_path), "avltree", shown_name(options.program[0])};
    // An avltree beside it that can't be started is named by the path tried.
    if (search.outcome == DiffSearch::Outcome::here_failed &&
        search.report.here->end.kind == ProgramEnd::Kind::not_started)
        names.here += " at " + shown_name(here);
    if (search.outcome == DiffSearch::Outcome::here_failed || search.outcome == DiffSearch::Outcome::there_failed) {
        fail(write_failure_report(search, script, names, is_terminal(stderr)));
        return failure_status;
    }
    if (!write_standard_output(write_search_report(search, script, names, is_terminal(stdout))))
        return failure_status;
    if (!options.dot_path.empty() && parting_has_trees(search) && !write_picture(search, names, options.dot_path))
        return failure_status;
    return search.outcome == DiffSearch::Outcome::agree ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        fail("out of memory");
        return failure_status;
    }
}
