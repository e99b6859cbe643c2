// check: consistency checks that stay compiled in, whatever NDEBUG says.
//
// A failed check writes out what standard output holds back, so that lines
// already written survive, writes "Assertion failed: <expression>, file
// <module>, line <n>\n" to standard error and aborts. The expression is the
// check's own source text, so that text is part of the program's output:
// keep every check exactly as written, and keep the names inside one (node,
// child, gchild, ahdiff, l1diff, name, begin, ...) even where a clearer name
// offers itself, since renaming one changes the report. Each source file
// names its module once:
//
//     namespace { constexpr char check_module[] = "avltree"; }
#pragma once

[[noreturn]] void report_failed_check(const char* expression, const char* module, int line);

#define CHECK(expr) ((expr) ? (void)0 : report_failed_check(#expr, check_module, __LINE__))

// Marks for a guard that a well-formed tree and the program's own calls
// never take: its condition is NEVER true (or ALWAYS true) then, and it
// stays so that a broken tree, or a test's direct call, still ends in a
// defined way. Marks only; the condition is tested as written.
#define NEVER(condition) (condition)
#define ALWAYS(condition) (condition)
