// For the tests of standard input's poll and FIONREAD: before each line it
// reads, says whether poll finds input ready at once ("ready": bytes wait,
// or the input has ended) or not ("waiting"), and how many bytes FIONREAD
// counts ("-1" when it fails), then echoes the line; at the end of input it
// looks once more. Standard input is unbuffered, so that what they see is
// what the system holds.
#include <poll.h>
#include <sys/ioctl.h>

#include <cstdio>

namespace {

void look_at_input()
{
    pollfd input{0, POLLIN, 0};
    const char* ready = poll(&input, 1, 0) > 0 ? "ready" : "waiting";
    int count;
    if (ioctl(0, FIONREAD, &count) != 0)
        count = -1;
    printf("%s, %d at hand\n", ready, count);
}

}  // namespace

int main()
{
    setvbuf(stdin, nullptr, _IONBF, 0);
    char line[256];
    for (;;) {
        look_at_input();
        fflush(stdout);
        if (fgets(line, sizeof line, stdin) == nullptr)
            break;
        printf("got %s", line);
    }
    printf("end, ");
    look_at_input();
    return 0;
}
