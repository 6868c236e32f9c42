// The desk view's path through the type tree: the stack of opened groups
// ends at 21 levels, the path text at 199 characters, and going back
// restores every earlier path and level, also over empty groups.
#include "details_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace details_test;

namespace desknav_test {

// A chain of nested groups g[0] > g[1] > ... with a type under the last
// one; each group has a sibling group without children after it.
class DeskPath : public ::testing::Test {
protected:
    std::vector<std::unique_ptr<VERIFICATION_TYPE_NODE>> nodes;
    std::vector<VERIFICATION_TYPE_NODE*> groups;
    VERIFICATION_TYPE_NODE* type = nullptr;
    VERIFICATION_TYPE_NODE* saved_top = nullptr;

    VERIFICATION_TYPE_NODE* node(VERIFICATION_TYPE_NODE* parent, int type_number, const char* title,
                                 const char* subtitle = "") {
        nodes.push_back(std::make_unique<VERIFICATION_TYPE_NODE>());
        VERIFICATION_TYPE_NODE* n = nodes.back().get();
        std::snprintf(n->title, sizeof n->title, "%s", title);
        std::snprintf(n->subtitle, sizeof n->subtitle, "%s", subtitle);
        n->type_number = type_number;
        n->program_group = 20;
        n->parent = parent;
        if (parent) {
            VERIFICATION_TYPE_NODE** at = &parent->child;
            VERIFICATION_TYPE_NODE* prev = nullptr;
            while (*at)
                prev = *at, at = &(*at)->next;
            *at = n;
            n->prev = prev;
        }
        return n;
    }
    void build(int depth) {
        VERIFICATION_TYPE_NODE* parent = nullptr;
        VERIFICATION_TYPE_NODE* first = nullptr;
        for (int i = 0; i < depth; ++i) {
            char title[40];
            std::snprintf(title, sizeof title, "Gruppe %02d mit Titel", i);
            VERIFICATION_TYPE_NODE* g = node(parent, 0, title, "und Untertitel");
            VERIFICATION_TYPE_NODE* empty = node(parent, 0, "leer");
            if (!parent) first = g, g->next = empty, empty->prev = g;
            groups.push_back(g);
            parent = g;
        }
        type = node(parent, 1, "Typ");
        saved_top = Verification_Types;
        Verification_Types = first;
    }
    void TearDown() override { Verification_Types = saved_top; }
};

TEST_F(DeskPath, StackEndsAt21LevelsAndPathAt199Characters) {
    build(25);
    DESK_PATH path;
    Clear_Desk_Path(&path);
    EXPECT_EQ(Desk_Level(&path), groups[0]);
    std::vector<std::string> texts = {""};
    std::string joined;
    for (int i = 0; i < 21; ++i) {
        ASSERT_EQ(Push_Desk_Level(&path, groups[size_t(i)]), 1) << i;
        joined += (i ? " \x1A " : "") + std::string(Type_Display_Path(groups[size_t(i)]));
        // The separator stands between names only; the text is cut at 199.
        EXPECT_EQ(std::string(path.text), joined.substr(0, 199)) << i;
        EXPECT_EQ(Desk_Level(&path), groups[size_t(i)]->child) << i;
        texts.push_back(path.text);
    }
    EXPECT_EQ(std::strlen(path.text), 199u);
    // The 22nd level is not opened and nothing changes.
    EXPECT_EQ(Push_Desk_Level(&path, groups[21]), 0);
    EXPECT_EQ(path.depth, 21);
    EXPECT_EQ(std::string(path.text), texts.back());
    EXPECT_EQ(Desk_Level(&path), groups[20]->child);
    // Back, level by level, to the top: every earlier text and level again.
    for (int i = 20; i >= 0; --i) {
        ASSERT_EQ(Pop_Desk_Level(&path), 1);
        EXPECT_EQ(std::string(path.text), texts[size_t(i)]) << i;
        EXPECT_EQ(Desk_Level(&path), i ? groups[size_t(i - 1)]->child : groups[0]) << i;
    }
    EXPECT_EQ(Pop_Desk_Level(&path), 0);
    EXPECT_EQ(path.text[0], 0);
}

// An empty group opened and left again: the level above, not the top.
TEST_F(DeskPath, BackFromAnEmptyGroupKeepsTheLevelAbove) {
    build(4);
    DESK_PATH path;
    Clear_Desk_Path(&path);
    ASSERT_EQ(Push_Desk_Level(&path, groups[0]), 1);
    ASSERT_EQ(Push_Desk_Level(&path, groups[1]), 1);
    VERIFICATION_TYPE_NODE* empty = groups[2]->next;
    ASSERT_EQ(Push_Desk_Level(&path, empty), 1);
    EXPECT_EQ(Desk_Level(&path), nullptr);
    EXPECT_EQ(std::string(path.text), "Gruppe 00 mit Titel und Untertitel \x1A Gruppe 01 mit Titel und Untertitel \x1A leer");
    ASSERT_EQ(Pop_Desk_Level(&path), 1);
    EXPECT_EQ(Desk_Level(&path), groups[1]->child);
    EXPECT_EQ(std::string(path.text), "Gruppe 00 mit Titel und Untertitel \x1A Gruppe 01 mit Titel und Untertitel");
}

// Entering the desk view with a current node: its ancestors, as many as
// the stack holds, from the top down; a group is opened itself.
TEST_F(DeskPath, PathToANodeFromItsAncestors) {
    build(25);
    DESK_PATH path;
    EXPECT_EQ(Desk_Path_To(&path, type), 1);
    EXPECT_EQ(path.depth, 21);
    EXPECT_EQ(path.group[0], groups[0]);
    EXPECT_EQ(path.group[20], groups[20]);
    EXPECT_EQ(std::strlen(path.text), 199u);

    EXPECT_EQ(Desk_Path_To(&path, groups[2]), 0);
    EXPECT_EQ(path.depth, 3);
    EXPECT_EQ(Desk_Level(&path), groups[3]);
    EXPECT_EQ(std::string(path.text).substr(0, 22), "Gruppe 00 mit Titel un");

    EXPECT_EQ(Desk_Path_To(&path, nullptr), 0);
    EXPECT_EQ(path.depth, 0);
    EXPECT_EQ(Desk_Level(&path), groups[0]);
}

} // namespace desknav_test
