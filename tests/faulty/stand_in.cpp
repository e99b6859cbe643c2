// stand_in: a program in the place of a tree program, for avltree-diff's
// tests, that writes what its mode says:
//
//     stand_in lines         "y" lines, without end
//     stand_in line          one line without end
//     stand_in tabs          tabs without end
//     stand_in unended TEXT  TEXT without a newline, and ends
//     stand_in exiting STATUS TEXT
//                            TEXT, and exits with STATUS; it never reads
//     stand_in complaining FROM TO STATUS
//                            the numbers FROM to TO, a line each, on standard
//                            error, and exits with STATUS; it never reads
//     stand_in record FILE   adds all of its input, as it came, to FILE, and
//                            ends without writing anything
//     stand_in silent FILE   adds a byte to FILE, and holds it open for 20
//                            seconds, neither reading nor writing; then ends
//     stand_in ticking TEXT  writes TEXT, then a line "tick" on standard error
//                            every 50 ms for 20 seconds, and ends; it never
//                            reads
//     stand_in leaving FILE  starts "stand_in silent FILE" beside itself,
//                            with its standard streams, and ends once that
//                            has written to FILE
//     stand_in trickling TEXT
//                            writes TEXT a line every 50 ms, and ends; it
//                            never reads
//     stand_in dawdling      reads its input a piece every 20 ms, and ends
//                            at its end without writing anything
//     stand_in parrot [loud|crlf|late]
//                            reads its input 4 KiB at a time, and answers as
//                            avltree does, as long as the tree is empty: "$"
//                            for each list, WORD: not a command. for every
//                            other line's first word; loud, it also writes
//                            each line it read on standard error; crlf, it
//                            ends its lines with CRLF; late, it answers once
//                            it has read all of its input
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include "stand_in_platform.h"
#include "tool_platform.h"

namespace {

[[noreturn]] void write_forever(const char* text)
{
    size_t length = strlen(text);
    for (;;) {
        if (fwrite(text, 1, length, stdout) != length)
            _Exit(1);
    }
}

// Long enough for any test to have ended it, and short enough that one
// that did not still ends.
constexpr auto lifetime = std::chrono::seconds(20);

}  // namespace

int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    // What it writes goes out as it is: on Windows a newline stays one byte.
    read_stream_as_bytes(stdout);
    read_stream_as_bytes(stderr);
    if (mode == "lines")
        write_forever("y\n");
    if (mode == "line")
        write_forever("x");
    if (mode == "tabs")
        write_forever("\t");
    if (mode == "unended" && argc == 3) {
        fputs(argv[2], stdout);
        return 0;
    }
    if (mode == "exiting" && argc == 4) {
        fputs(argv[3], stdout);
        fflush(stdout);
        return atoi(argv[2]);
    }
    if (mode == "complaining" && argc == 5) {
        for (long n = atol(argv[2]); n <= atol(argv[3]); ++n)
            fprintf(stderr, "%ld\n", n);
        return atoi(argv[4]);
    }
    if (mode == "record" && argc == 3) {
        read_stream_as_bytes(stdin);
        FILE* file = fopen(argv[2], "ab");
        char chunk[4096];
        for (size_t n; file != nullptr && (n = fread(chunk, 1, sizeof chunk, stdin)) > 0;)
            fwrite(chunk, 1, n, file);
        return file != nullptr && fclose(file) == 0 ? 0 : 1;
    }
    if (mode == "silent" && argc == 3) {
        FILE* file = fopen(argv[2], "ab");
        if (file == nullptr || fputc('s', file) == EOF || fflush(file) != 0)
            return 1;
        std::this_thread::sleep_for(lifetime);
        return 0;
    }
    if (mode == "ticking" && argc == 3) {
        fputs(argv[2], stdout);
        fflush(stdout);
        constexpr auto interval = std::chrono::milliseconds(50);
        for (auto ticks = lifetime / interval; ticks > 0; --ticks) {
            // Windows' C runtime buffers standard error on a pipe.
            fputs("tick\n", stderr);
            fflush(stderr);
            std::this_thread::sleep_for(interval);
        }
        return 0;
    }
    if (mode == "trickling" && argc == 3) {
        for (std::string_view text = argv[2]; !text.empty();) {
            size_t line = std::min(text.find('\n'), text.size() - 1) + 1;
            fwrite(text.data(), 1, line, stdout);
            fflush(stdout);
            text.remove_prefix(line);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 0;
    }
    if (mode == "dawdling") {
        read_stream_as_bytes(stdin);
        char piece[4096];
        while (fread(piece, 1, sizeof piece, stdin) == sizeof piece)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return 0;
    }
    if (mode == "parrot") {
        std::string_view option = argc == 3 ? argv[2] : "";
        const char* newline = option == "crlf" ? "\r\n" : "\n";
        setvbuf(stdin, nullptr, _IOFBF, 4096);
        std::string answers;
        char line[1024];
        while (fgets(line, sizeof line, stdin) != nullptr) {
            if (option == "loud")
                fputs(line, stderr);
            std::string_view text = line;
            text.remove_suffix(text.ends_with('\n') ? 1 : 0);
            text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
            std::string_view word = text.substr(0, text.find(' '));
            if (word == "list") {
                answers += '$';
                answers += newline;
            } else if (!word.empty()) {
                answers += word;
                answers += ": not a command.";
                answers += newline;
            }
            if (option != "late") {
                fputs(answers.c_str(), stdout);
                answers.clear();
            }
        }
        fputs(answers.c_str(), stdout);
        return 0;
    }
    if (mode == "leaving" && argc == 3) {
        if (!start_beside({argv[0], "silent", argv[2]}))
            return 1;
        constexpr auto interval = std::chrono::milliseconds(10);
        for (auto tries = lifetime / interval; tries > 0; --tries) {
            FILE* file = fopen(argv[2], "rb");
            bool written = file != nullptr && fgetc(file) != EOF;
            if (file != nullptr)
                fclose(file);
            if (written)
                return 0;
            std::this_thread::sleep_for(interval);
        }
        return 1;
    }
    fputs("usage: stand_in lines | line | tabs | unended TEXT | record FILE | silent FILE | ticking TEXT\n"
          "       | leaving FILE | trickling TEXT | dawdling | parrot [loud]\n",
          stderr);
    return 2;
}
