// Shared helpers of the collection library tests.
#pragma once
#include "cltn/cltn.h"
#include "cltn/collection.h"
#include "cltn/error.h"
#include "cltn/objstream.h"
#include "cltn/tree.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Installs a handler that records each raised error (code and formatted
// message) and returns, so the raising operation goes on.
class RecordErrors {
public:
    struct Raised {
        unsigned code;
        int severity;
        std::string text;
    };
    static std::vector<Raised>& log()
    {
        static std::vector<Raised> l;
        return l;
    }
    RecordErrors()
    {
        Cltn_Startup();
        log().clear();
        old_ = Set_Error_Handler(&RecordErrors::handler);
    }
    ~RecordErrors() { Set_Error_Handler(old_); }
    static int handler(ErrorRecord* rec)
    {
        ErrorLookup m = Find_Error_Message(rec->code);
        char buf[512] = "";
        if (m.message) {
            va_list copy;
            va_copy(copy, *rec->args);
            std::vsnprintf(buf, sizeof buf, m.message->format, copy);
            va_end(copy);
        }
        log().push_back({rec->code, rec->severity, buf});
        return int(rec->code);
    }

private:
    ErrorHandler old_;
};

// A whole file as it stands (empty when it cannot be read).
inline std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void* E(intptr_t v) { return reinterpret_cast<void*>(v); }
inline intptr_t V(const void* p) { return reinterpret_cast<intptr_t>(p); }

// Element functions over small integers stored as pointers that count every
// Dispose and Compare.
struct Counting {
    static std::map<intptr_t, int>& disposed()
    {
        static std::map<intptr_t, int> d;
        return d;
    }
    static long& compares()
    {
        static long c = 0;
        return c;
    }
    static void dispose(void* e) { ++disposed()[V(e)]; }
    static int compare(void* e, const void* key)
    {
        ++compares();
        intptr_t a = V(e), b = V(key);
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    static const ElemFuncs* funcs()
    {
        static ElemFuncs f;
        static bool made = false;
        if (!made) {
            Make_Elem_Funcs(&f, nullptr,
                            {Elem_Pair(ELEM_DISPOSE, &Counting::dispose),
                             Elem_Pair(ELEM_COMPARE, &Counting::compare), Elem_Pairs_End});
            made = true;
        }
        return &f;
    }
    static void reset()
    {
        disposed().clear();
        compares() = 0;
    }
    // Every element in `expect` disposed exactly once, nothing else.
    static void expect_each_once(const std::vector<intptr_t>& expect)
    {
        std::map<intptr_t, int> want;
        for (intptr_t v : expect)
            want[v] = 1;
        EXPECT_EQ(disposed(), want);
    }
};

// Checks every AVL invariant of a tree; answers its height.
inline int check_subtree(TreeBase& t, TreeNode* n, TreeNode* parent, int& nodes, std::string& why)
{
    if (!n)
        return 0;
    if (n->parent != parent)
        why += "bad parent link; ";
    ++nodes;
    int hl = check_subtree(t, n->left, n, nodes, why);
    int hr = check_subtree(t, n->right, n, nodes, why);
    char want = hl > hr ? 'L' : (hr > hl ? 'R' : '=');
    if (hl - hr > 1 || hr - hl > 1)
        why += "unbalanced; ";
    if (n->balance != want)
        why += std::string("balance ") + n->balance + " should be " + want + "; ";
    return 1 + (hl > hr ? hl : hr);
}

inline ::testing::AssertionResult TreeValid(TreeBase& t)
{
    std::string why;
    int nodes = 0;
    check_subtree(t, t.root, nullptr, nodes, why);
    if (nodes != t.count)
        why += "count " + std::to_string(t.count) + " but " + std::to_string(nodes) + " nodes; ";
    TreeNode* lm = t.root;
    while (lm && lm->left)
        lm = lm->left;
    TreeNode* rm = t.root;
    while (rm && rm->right)
        rm = rm->right;
    if (t.first != lm)
        why += "first is not the leftmost node; ";
    if (t.last != rm)
        why += "last is not the rightmost node; ";
    // In-order strictly ascending.
    std::vector<void*> order;
    t.Apply([](void* e, void* d) -> int { static_cast<std::vector<void*>*>(d)->push_back(e); return 1; }, &order);
    for (size_t k = 1; k < order.size(); ++k)
        if (t.ElemCompare(order[k - 1], t.ElemKeyOf(order[k])) >= 0)
            why += "order broken at " + std::to_string(k) + "; ";
    if (why.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << why;
}

// A 32-bit number as the object stream writes it: four bytes, low first.
inline std::string le32(int32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = char(uint32_t(v) >> (8 * i));
    return s;
}
