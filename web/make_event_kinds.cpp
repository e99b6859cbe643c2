// Writes event_kinds.js, the page's table of the record's event kinds, to
// the file it is given: their names by the numbers the program gives them,
// from the program's own list (step_watch.h). Run at build time.
#include <cstdio>

#include "step_watch.h"

int main(int argc, char** argv)
{
    FILE* out = argc == 2 ? fopen(argv[1], "w") : nullptr;
    if (out == nullptr)
        return 1;
    fputs("// The record's event kinds, by the numbers the program gives them. Made\n"
          "// by the page's build from the program's list of them (step_watch.h).\n"
          "export const event_kinds = [",
          out);
    const char* separator = "";
    for (const char* name : step_event_names) {
        fprintf(out, "%s'%s'", separator, name);
        separator = ", ";
    }
    fputs("];\n", out);
    return fclose(out) == 0 ? 0 : 1;
}
