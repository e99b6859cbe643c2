// fuzz_support: what both fuzz targets share: the input cut into command
// lines as the program reads them, a model of what each line does to the
// tree, and a snapshot of a tree's exact shape.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "avltree.h"

/// The texts the program runs for this input: pieces of at most 1023 bytes
/// that end after a newline, each cut at its first newline or NUL byte.
std::vector<std::string> cut_into_command_lines(const uint8_t* data, size_t size);

/// Applies text to the model, read independently of the shell's reading:
/// first word the table's insert or delete, the second word's numeral
/// clamped to the int32_t range.
void apply_to_model(const std::string& text, std::multiset<int>* model);

/// Every node's value and height in pre-order, "$" for empty subtrees.
std::string snapshot_tree(const TreeNode* header);

/// Aborts with what as the message when condition is false.
void require(bool condition, const std::string& what);

/// Aborts with a message when the tree is broken or differs from the model.
void require_tree_matches(const TreeNode* header, const std::multiset<int>& model);

/// Sends standard output, and so every listing, to /dev/null.
void silence_stdout();
