// Writes the fuzz dictionary of the command language to the file it is
// given: each command's word from the table (with the blank before its
// argument, for a command that reads one), the newline that ends a line,
// and the two ends of the range an argument is clamped to.
#include <cstdint>
#include <cstdio>

#include "commands.h"

int main(int argc, char** argv)
{
    FILE* dict = argc == 2 ? fopen(argv[1], "w") : nullptr;
    if (dict == nullptr)
        return 1;
    for (const CommandRow& row : command_table)
        fprintf(dict, "\"%s%s\"\n", row.word, row.argument == ArgumentRule::none ? "" : " ");
    fprintf(dict, "\"\\x0a\"\n\"%ld\"\n\"%ld\"\n", static_cast<long>(INT32_MIN), static_cast<long>(INT32_MAX));
    return fclose(dict) == 0 ? 0 : 1;
}
