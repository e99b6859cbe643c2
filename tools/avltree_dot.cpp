// avltree-dot: reads avltree listings on standard input and writes each tree
// as a Graphviz DOT graph on standard output:
//
//     printf 'insert 2\ninsert 1\ninsert 3\nlist\n' | avltree | avltree-dot | dot -Tpng > tree.png
//
// Exit status 0 on success; 2, with a one-line error on standard error and
// nothing on standard output, when the input is not a sequence of listings.
#include <iostream>
#include <string>

#include "listing_dot.h"

int main()
{
    std::ios::sync_with_stdio(false);
    std::string error;
    if (!convert_listings_to_dot(std::cin, std::cout, &error)) {
        std::cerr << "avltree-dot: " << error << '\n';
        return 2;
    }
    return 0;
}
