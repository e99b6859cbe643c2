// For the tests of a failed consistency check: after each single rotation
// the node that went down keeps a stored height one too large, as a stray
// write would leave it, so that the next listing fails its height check.
// Linked only into test builds of the program.
#include "avltree.h"

namespace {

void corrupt_after_rotation(const TreeChange& change)
{
    if (change.event == TreeEvent::rotated_single)
        const_cast<TreeNode*>(change.node)->height += 1;
}

const bool installed = (tree_watcher = corrupt_after_rotation, true);

}  // namespace
