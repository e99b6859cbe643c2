// scratch_file: a file of the test's own, holding given bytes, removed when
// it goes; and standard input read from one.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "run_program.h"

struct ScratchFile {
    ScratchFile(const std::string& name, const std::string& text) : path(scratch_path(name))
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    ~ScratchFile() { std::remove(path.c_str()); }

    /// What the file holds now.
    std::string contents() const
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    std::string path;
};

/// Standard input from a scratch file holding text, for a test's own calls
/// that read it, and the process's own standard input again when it goes:
/// the tests after it in the same process read that too.
struct StandardInputFrom {
    explicit StandardInputFrom(const std::string& text) : file("standard_input.txt", text), own_input(dup(0))
    {
        ok = own_input >= 0 && freopen(file.path.c_str(), "rb", stdin) != nullptr;
    }
    ~StandardInputFrom()
    {
        // Before the file goes: an open file can't be removed on Windows.
        dup2(own_input, 0);
        close(own_input);
        clearerr(stdin);
    }
    StandardInputFrom(const StandardInputFrom&) = delete;
    StandardInputFrom& operator=(const StandardInputFrom&) = delete;

    ScratchFile file;
    int own_input;
    bool ok;  // standard input is the file
};
