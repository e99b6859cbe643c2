// The tree operations at 10^3 to 10^6 values, each beside std::multiset<int>
// and boost::intrusive::avl_multiset doing the same work (one heap node per
// value for all three). The listings go to /dev/null; the peers list their
// own shapes in the same format with printf, as reference_multiset does.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <boost/intrusive/avl_set.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <set>
#include <vector>

#include "avltree.h"
#include "boost_avl_shape.h"
#include "listing.h"
#include "multiset_shape.h"

namespace {

// --- the three containers behind one face -----------------------------------

struct AvlTree {
    // The tree hangs from header.lchild, and the root's parent link points back at this member. An
    // AvlTree must therefore stay where it was built: a copy would share its nodes and free them
    // twice.
    TreeNode header;
    AvlTree() { init_tnode(&header); }
    ~AvlTree() { destroy_avltree(&header); }
    void insert(int value) { insert_value_totree(&header, value); }
    void erase_one(int value) { delete_value_fromtree(&header, value); }
    bool contains(int value) { return find_value_intree(header.lchild, value) != nullptr; }
    void list() { print_avltree(&header); }
};

// The peer whose container owns its nodes, so it needs no destructor of its own.
struct StdMultiset {
    std::multiset<int> set;
    void insert(int value) { set.insert(value); }
    void erase_one(int value)
    {
        // Erasing through the iterator removes one element. erase(value) would remove every equal
        // one, more work than the single node avltree deletes.
        if (auto it = set.find(value); it != set.end())
            set.erase(it);
    }
    bool contains(int value) { return set.find(value) != set.end(); }
    void list() { print_multiset_shape(set); }
};

// The base hook holds the tree links inside the element, so one new makes both value and node.
struct BoostNode : boost::intrusive::avl_set_base_hook<> {
    int value;
    explicit BoostNode(int v) : value(v) { }
    friend bool operator<(const BoostNode& a, const BoostNode& b) { return a.value < b.value; }
};

// An intrusive set only links nodes that its user allocates, so this wrapper owns them: insert
// creates each with new, and erase_one and the destructor delete them.
struct BoostAvlMultiset {
    using Set = boost::intrusive::avl_multiset<BoostNode>;
    Set set;
    ~BoostAvlMultiset()
    {
        // The set's own destructor would not free the nodes. This call empties the set and deletes
        // each node along the way.
        set.clear_and_dispose([](BoostNode* node) { delete node; });
    }
    void insert(int value) { set.insert(*new BoostNode(value)); }
    void erase_one(int value)
    {
        // The probe is a temporary that is compared but never linked, so a lookup allocates
        // nothing on the heap.
        if (auto it = set.find(BoostNode(value)); it != set.end())
            set.erase_and_dispose(it, [](BoostNode* node) { delete node; });
    }
    bool contains(int value) { return set.find(BoostNode(value)) != set.end(); }
    void list() { print_avl_shape(set); }
};

// --- inputs -------------------------------------------------------------------

std::vector<int> random_values(size_t n, unsigned seed)
{
    // A fixed seed gives all three containers the same values in the same order.
    std::mt19937 random(seed);
    // The default range is 0 to INT_MAX, so no value is negative.
    std::uniform_int_distribution<int> any;
    std::vector<int> values(n);
    for (int& v : values)
        v = any(random);
    return values;
}

// Gives 0 to n - 1. After the first value, each insert into AvlTree is above the largest and skips
// the walk from the root.
std::vector<int> ascending_values(size_t n)
{
    std::vector<int> values(n);
    std::iota(values.begin(), values.end(), 0);
    return values;
}

std::vector<int> duplicate_values(size_t n)
{
    std::vector<int> values = random_values(n, 7);
    // Taking the remainder as unsigned keeps the result within 0 to 999 whatever the sign. With
    // 1,000,000 values, each number occurs about 1,000 times.
    for (int& v : values)
        v = static_cast<int>(static_cast<unsigned>(v) % 1000);
    return values;
}

template <class Tree> void fill(Tree* tree, const std::vector<int>& values)
{
    for (int v : values)
        tree->insert(v);
}

// --- benchmarks ---------------------------------------------------------------

template <class Tree> void insert_values(benchmark::State& state, const std::vector<int>& values)
{
    for (auto _ : state) {
        // Creating the empty container is timed with the inserts; only its teardown is left out.
        auto* tree = new Tree;
        fill(tree, values);
        benchmark::DoNotOptimize(tree);
        state.PauseTiming();
        delete tree;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}

template <class Tree> void BM_InsertRandom(benchmark::State& state)
{
    insert_values<Tree>(state, random_values(static_cast<size_t>(state.range(0)), 1));
}

template <class Tree> void BM_InsertAscending(benchmark::State& state)
{
    insert_values<Tree>(state, ascending_values(static_cast<size_t>(state.range(0))));
}

template <class Tree> void BM_InsertDuplicates(benchmark::State& state)
{
    insert_values<Tree>(state, duplicate_values(static_cast<size_t>(state.range(0))));
}

template <class Tree> void BM_DeletePresent(benchmark::State& state)
{
    std::vector<int> values = random_values(static_cast<size_t>(state.range(0)), 2);
    // The order is a permutation of the inserted values, duplicates included, so every erase finds
    // its value and the tree ends empty.
    std::vector<int> order = values;
    std::shuffle(order.begin(), order.end(), std::mt19937(3));
    for (auto _ : state) {
        state.PauseTiming();
        auto* tree = new Tree;
        fill(tree, values);
        state.ResumeTiming();
        for (int v : order)
            tree->erase_one(v);
        state.PauseTiming();
        delete tree;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}

// Half the values in the tree, then each step deletes a present value and
// inserts a new one, as the whole-process churn workload does.
template <class Tree> void BM_Churn(benchmark::State& state)
{
    auto n = static_cast<size_t>(state.range(0));
    std::vector<int> live = random_values(n / 2, 8);
    std::vector<int> fresh = random_values(n / 2, 9);
    // Positions in the list of present values, not values. They are drawn before the timed loop,
    // so that random numbers cost it nothing.
    std::vector<size_t> victims(n / 2);
    std::mt19937 random(10);
    for (size_t& i : victims)
        i = std::uniform_int_distribution<size_t>(0, n / 2 - 1)(random);
    for (auto _ : state) {
        state.PauseTiming();
        auto* tree = new Tree;
        fill(tree, live);
        // The steps below overwrite this list, so each iteration needs its own copy to match the
        // newly filled tree.
        std::vector<int> values = live;
        state.ResumeTiming();
        for (size_t k = 0; k < victims.size(); ++k) {
            // The list mirrors the tree, which stays at n / 2 values after each step. If steps 0
            // and 3 both pick position 7, step 0 replaces live[7] with fresh[0], and step 3 then
            // deletes fresh[0].
            tree->erase_one(values[victims[k]]);
            values[victims[k]] = fresh[k];
            tree->insert(fresh[k]);
        }
        state.PauseTiming();
        delete tree;
        state.ResumeTiming();
    }
    // Each step counts as two items, a delete and an insert: for n = 1000, 500 steps make 1,000
    // items.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(2 * victims.size()));
}

template <class Tree> void BM_Search(benchmark::State& state)
{
    std::vector<int> values = random_values(static_cast<size_t>(state.range(0)), 4);
    Tree tree;
    fill(&tree, values);
    // Every probe is present, so this measures successful searches only. Shuffling keeps the
    // probes from following the order of insertion.
    std::vector<int> probes = values;
    std::shuffle(probes.begin(), probes.end(), std::mt19937(5));
    for (auto _ : state) {
        int found = 0;
        for (int v : probes)
            found += tree.contains(v);
        // Using the count keeps the compiler from dropping the searches.
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(probes.size()));
}

// Points standard output at /dev/null while it lives.
class StdoutToNull {
public:
    StdoutToNull() : saved_(dup(STDOUT_FILENO))
    {
        // Text already buffered must leave before the descriptor changes, or it would end up in
        // /dev/null.
        fflush(stdout);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~StdoutToNull()
    {
        // The reverse holds here: buffered listing text must go to /dev/null before the real
        // output returns.
        fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }

private:
    int saved_;
};

template <class Tree> void BM_List(benchmark::State& state)
{
    Tree tree;
    fill(&tree, random_values(static_cast<size_t>(state.range(0)), 6));
    StdoutToNull sink;
    for (auto _ : state) {
        tree.list();
        // Charges each iteration with writing out what its own listing left in the buffer.
        fflush(stdout);
    }
    // Counts values, not lines: a tree of n values lists n + 1 "$" lines besides.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Registers one benchmark template for each container at 1,000, 10,000, 100,000 and 1,000,000
// values, so each use adds 12 runs. The last statement leaves its semicolon to the use.
#define TREE_BENCHMARKS(name)                                                                                        \
    BENCHMARK_TEMPLATE(name, AvlTree)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);     \
    BENCHMARK_TEMPLATE(name, StdMultiset)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond); \
    BENCHMARK_TEMPLATE(name, BoostAvlMultiset)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond)

TREE_BENCHMARKS(BM_InsertRandom);
TREE_BENCHMARKS(BM_InsertAscending);
TREE_BENCHMARKS(BM_InsertDuplicates);
TREE_BENCHMARKS(BM_DeletePresent);
TREE_BENCHMARKS(BM_Churn);
TREE_BENCHMARKS(BM_Search);
TREE_BENCHMARKS(BM_List);

}  // namespace

BENCHMARK_MAIN();
