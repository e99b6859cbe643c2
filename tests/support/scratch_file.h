// scratch_file: a file of the test's own, holding given bytes, removed when
// it goes.
#pragma once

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
