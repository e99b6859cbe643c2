// check: consistency checks that stay compiled in, whatever NDEBUG says.
//
// A failed check flushes standard output, so that lines already written
// survive, writes "Assertion failed: <expression>, file <module>, line <n>\n"
// to standard error and aborts. The expression is the check's own source
// text, so the text of every check is part of the program's output: keep it
// exactly as written. Each source file names its module once:
//
//     namespace { constexpr char check_module[] = "avltree"; }
#pragma once

[[noreturn]] void report_failed_check(const char* expression, const char* module, int line);

#define CHECK(expr) ((expr) ? (void)0 : report_failed_check(#expr, check_module, __LINE__))
