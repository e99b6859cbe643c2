// For the tests of standard input's poll: before each line it reads, says
// whether poll finds input ready at once ("ready": bytes wait, or the input
// has ended) or not ("waiting"), then echoes the line; at the end of input
// it looks once more. Standard input is unbuffered, so that what poll sees
// is what the system holds.
#include <poll.h>

#include <cstdio>

namespace {

const char* look_at_input()
{
    pollfd input{0, POLLIN, 0};
    return poll(&input, 1, 0) > 0 ? "ready" : "waiting";
}

}  // namespace

int main()
{
    setvbuf(stdin, nullptr, _IONBF, 0);
    char line[256];
    for (;;) {
        printf("%s\n", look_at_input());
        fflush(stdout);
        if (fgets(line, sizeof line, stdin) == nullptr)
            break;
        printf("got %s", line);
    }
    printf("end, %s\n", look_at_input());
    return 0;
}
