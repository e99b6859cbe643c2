// compiler: the compiler-specific words the program uses, each said once
// here, so that the modules say what they mean and this header says how.
// GCC and Clang (MinGW-w64's and Emscripten's too) are the compilers met.
#pragma once

/// A hint that *address is read soon; it never faults, not even for null.
inline void prefetch(const void* address)
{
    __builtin_prefetch(address);
}

/// Declares a function that may be missing from the link; its address is
/// then null.
#define AVLTREE_WEAK __attribute__((weak))
