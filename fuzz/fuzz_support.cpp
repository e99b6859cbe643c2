#include "fuzz_support.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "tree_verify.h"

std::vector<std::string> cut_into_command_lines(const uint8_t* data, size_t size)
{
    std::vector<std::string> lines;
    const char* text = reinterpret_cast<const char*>(data);
    for (size_t begin = 0; begin < size;) {
        size_t end = begin;
        while (end < size && end - begin < 1023 && text[end] != '\n')
            ++end;
        if (end < size && text[end] == '\n' && end - begin < 1023)
            ++end;
        std::string piece(text + begin, end - begin);
        lines.push_back(piece.substr(0, piece.find_first_of(std::string("\n\0", 2))));
        begin = end;
    }
    return lines;
}

void apply_to_model(const std::string& text, std::multiset<int>* model)
{
    // In the C locale these are the bytes isspace accepts.
    std::istringstream words(text);
    std::string command, argument;
    words >> command >> argument;
    if (command != "insert" && command != "delete")
        return;
    long long wide = strtoll(argument.c_str(), nullptr, 10);
    int value = wide > INT_MAX ? INT_MAX : wide < INT_MIN ? INT_MIN : static_cast<int>(wide);
    if (command == "insert") {
        model->insert(value);
    } else if (auto it = model->find(value); it != model->end()) {
        model->erase(it);
    }
}

namespace {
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

void require_tree_matches(const TreeNode* header, const std::multiset<int>& model)
{
    std::string why = verify_tree(header);
    if (!why.empty()) {
        fprintf(stderr, "broken tree: %s\n", why.c_str());
        abort();
    }
    if (inorder_values(header) != std::vector<int>(model.begin(), model.end())) {
        fprintf(stderr, "tree and model differ\n");
        abort();
    }
}

void silence_stdout()
{
    if (freopen("/dev/null", "w", stdout) == nullptr)
        abort();
}
