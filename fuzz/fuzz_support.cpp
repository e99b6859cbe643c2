#include "fuzz_support.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "commands.h"
#include "tree_verify.h"

std::vector<std::string> cut_into_command_lines(const uint8_t* data, size_t size)
{
    std::vector<std::string> lines;
    const char* text = reinterpret_cast<const char*>(data);
    for (size_t begin = 0; begin < size;) {
        // A read takes at most 1023 bytes and stops after a newline.
        size_t end = begin;
        size_t limit = std::min(size, begin + 1023);
        while (end < limit && text[end++] != '\n') { }
        std::string piece(text + begin, end - begin);
        // The explicit length 2 keeps the NUL in the search set. Without a match, the whole piece
        // is kept.
        lines.push_back(piece.substr(0, piece.find_first_of(std::string("\n\0", 2))));
        begin = end;
    }
    return lines;
}

void apply_to_model(const std::string& text, std::multiset<int>* model)
{
    // The words are the command table's; the line is split and its number
    // read here with the standard library's own means, so that the model
    // does not share the shell's reading that it checks. In the C locale
    // these are the bytes isspace accepts.
    std::istringstream words(text);
    std::string command, argument;
    words >> command >> argument;
    if (command != insert_command && command != delete_command)
        return;
    long long wide = strtoll(argument.c_str(), nullptr, 10);
    int value = wide > INT_MAX ? INT_MAX : wide < INT_MIN ? INT_MIN : static_cast<int>(wide);
    if (command == insert_command) {
        model->insert(value);
    } else if (auto it = model->find(value); it != model->end()) {
        model->erase(it);
    }
}

namespace {
// The "$" marks make the shape unambiguous: 2 with left child 1 gives "2/2 1/1 $ $ $ ".
void snapshot_subtree(const TreeNode* node, std::string* out)
{
    if (node == nullptr) {
        *out += "$ ";
        return;
    }
    *out += std::to_string(node->value) + "/" + std::to_string(node->height) + " ";
    snapshot_subtree(node->lchild, out);
    snapshot_subtree(node->rchild, out);
}
}  // namespace

std::string snapshot_tree(const TreeNode* header)
{
    std::string out;
    snapshot_subtree(header->lchild, &out);
    return out;
}

void require(bool condition, const std::string& what)
{
    if (!condition) {
        fprintf(stderr, "%s\n", what.c_str());
        abort();
    }
}

void require_tree_matches(const TreeNode* header, const std::multiset<int>& model)
{
    std::string why = verify_tree(header);
    require(why.empty(), "broken tree: " + why);
    // The multiset iterates in ascending order with duplicates, so order and counts must both
    // agree.
    require(inorder_values(header) == std::vector<int>(model.begin(), model.end()), "tree and model differ");
}

void silence_stdout()
{
    require(freopen("/dev/null", "w", stdout) != nullptr, "cannot open /dev/null");
}
