/*
 * Builds the test helpers on top of run_program_with_streams, which does the actual launching. The
 * scripts made here are input text for the program, and the two expect functions run it case by
 * case and compare its output and exit status. They report mismatches without stopping, so later
 * cases still run.
 */
#include "run_program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <random>

ProgramResult run_program(const std::vector<std::string>& command, const std::string& input,
                          const std::vector<std::pair<std::string, std::string>>& env)
{
    return run_program_with_streams(command, input, {}, env);
}

std::string scratch_path(const std::string& name)
{
    // Test runs in pid namespaces of their own have the same few pids.
    static const std::string process = std::to_string(getpid()) + "-" + std::to_string(std::random_device{}());
    // The prefix is made once per process, so the same name gives the same path again, and a
    // second write_scratch_file to it replaces the first one's text.
    return testing::TempDir() + process + "-" + name;
}

std::string write_scratch_file(const std::string& name, const std::string& text)
{
    std::string path = scratch_path(name);
    FILE* file = fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr) << path;
    // EXPECT_NE does not return, so a failed open must be kept from fwrite here.
    if (file != nullptr) {
        fwrite(text.data(), 1, text.size(), file);
        fclose(file);
    }
    return path;
}

std::string unknown_words_script()
{
    std::string script;
    for (int i = 0; i < 40000; ++i)
        script += "bogus 1\n";
    return script;
}

std::string large_listing_script()
{
    std::string script;
    for (int i = 0; i < 10000; ++i)
        script += "insert " + std::to_string(i) + "\n";
    // 1 is already in by then. The digits of 0 to 9999 alone take 38,890 bytes, so two full
    // listings exceed 65,536.
    return script + "list\ninsert 1\nlist\n";
}

ProgramResult run_avltree(const std::string& input)
{
    return run_program({AVLTREE_PROGRAM}, input);
}

void expect_failures(const std::vector<FailureCase>& cases)
{
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramResult result = run_program_with_streams({AVLTREE_PROGRAM}, c.input, c.streams);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.exit_status, 1);
        // A setting of 0 fails no allocation but still turns on the exit report, which follows the
        // program's own errors; hence the prefix comparison.
        ProgramResult counted =
            run_program_with_streams({AVLTREE_FAILING_PROGRAM}, c.input, c.streams, {{"AVLTREE_FAIL_AT", "0"}});
        EXPECT_EQ(counted.out, c.out);
        EXPECT_EQ(counted.err.substr(0, c.err.size()), c.err);
        EXPECT_NE(counted.err.find(" outstanding 0 "), std::string::npos) << counted.err;
        // Both runs use these descriptors, so they close only now; the negative values -1 and
        // closed are no descriptors.
        for (int fd : {c.streams.input_fd, c.streams.output_fd}) {
            if (fd >= 0)
                close(fd);
        }
    }
}

void expect_scripts(const std::vector<ScriptCase>& cases)
{
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramResult result = run_avltree(c.input);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.exit_status, 0);
    }
}
