/*
 * Exercises BList with pointers into one small array, so that a list can be written down and
 * compared as a row of indexes. A test builds its list with make, changes it, and reads it back
 * through contents. The default block size of 2 makes even short lists outgrow their first block.
 */
#include <List.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Just the addresses matter; the ints are not read. Indexes run from 0 to 7.
int gItems[8];

void* item(int i)
{
    return &gItems[i];
}

// Subtracting the array's start turns an item back into its index, which is defined only for
// pointers into gItems. A list holding null or a foreign pointer must not come here.
std::vector<int> contents(const BList& list)
{
    std::vector<int> result;
    for (int32 i = 0; i < list.CountItems(); i++)
        result.push_back(int(static_cast<int*>(list.ItemAt(i)) - gItems));
    return result;
}

BList make(std::initializer_list<int> indexes, int32 blockSize = 2)
{
    BList list(blockSize);
    for (int i : indexes)
        EXPECT_TRUE(list.AddItem(item(i)));
    return list;
}

} // namespace

TEST(ListTest, AddsAtTheEndAndAtAnIndexAcrossBlocks)
{
    BList list = make({0, 1, 2, 3, 4});
    // Traced: 5 in front gives 5 0 1 2 3 4, then 6 at index 3 gives 5 0 1 6 2 3 4. An index equal
    // to the count, here 7, is valid and appends.
    EXPECT_TRUE(list.AddItem(item(5), 0));
    EXPECT_TRUE(list.AddItem(item(6), 3));
    EXPECT_TRUE(list.AddItem(item(7), list.CountItems()));
    EXPECT_EQ(contents(list), (std::vector<int>{5, 0, 1, 6, 2, 3, 4, 7}));
    EXPECT_EQ(list.FirstItem(), item(5));
    EXPECT_EQ(list.LastItem(), item(7));
    EXPECT_EQ(list.Items()[3], item(6));
}

TEST(ListTest, RejectsBadIndexes)
{
    BList list = make({0, 1, 2});
    EXPECT_FALSE(list.AddItem(item(3), -1));
    // With three items, 3 would still append; 4 is the first index refused.
    EXPECT_FALSE(list.AddItem(item(3), 4));
    EXPECT_EQ(list.ItemAt(-1), nullptr);
    EXPECT_EQ(list.ItemAt(3), nullptr);
    // The cast picks the overload that takes an index over the one that takes an item pointer.
    EXPECT_EQ(list.RemoveItem(int32(3)), nullptr);
    EXPECT_EQ(list.RemoveItem(int32(-1)), nullptr);
    EXPECT_FALSE(list.ReplaceItem(3, item(4)));
    EXPECT_FALSE(list.SwapItems(0, 3));
    EXPECT_FALSE(list.RemoveItems(3, 1));
    EXPECT_EQ(contents(list), (std::vector<int>{0, 1, 2}));
}

TEST(ListTest, RemovesByIndexAndByItem)
{
    BList list = make({0, 1, 2, 1, 3});
    EXPECT_EQ(list.RemoveItem(int32(0)), item(0));
    // Just the first match goes: 1 2 1 3 becomes 2 1 3.
    EXPECT_TRUE(list.RemoveItem(item(1)));
    EXPECT_EQ(contents(list), (std::vector<int>{2, 1, 3}));
    EXPECT_FALSE(list.RemoveItem(item(7)));
    // A count that runs past the end is cut to what is there, while a start past the end, as in
    // RejectsBadIndexes, fails.
    EXPECT_TRUE(list.RemoveItems(1, 10));
    EXPECT_EQ(contents(list), (std::vector<int>{2}));
}

TEST(ListTest, MovesItems)
{
    // The target is the item's index after the move, so 0 to 3 ends the list of four, and 4 is out
    // of range.
    struct Case {
        int32 from, to;
        bool ok;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {0, 3, true, {1, 2, 3, 0}},  {3, 0, true, {3, 0, 1, 2}},   {1, 2, true, {0, 2, 1, 3}},
        {2, 2, true, {0, 1, 2, 3}},  {-1, 0, false, {0, 1, 2, 3}}, {0, 4, false, {0, 1, 2, 3}},
        {4, 0, false, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        BList list = make({0, 1, 2, 3});
        EXPECT_EQ(list.MoveItem(c.from, c.to), c.ok) << c.from << "->" << c.to;
        EXPECT_EQ(contents(list), c.expected) << c.from << "->" << c.to;
    }
}

TEST(ListTest, FindsAndEmpties)
{
    BList list = make({0, 1, 2});
    EXPECT_EQ(list.IndexOf(item(2)), 2);
    EXPECT_EQ(list.IndexOf(item(5)), -1);
    EXPECT_TRUE(list.HasItem(item(1)));
    EXPECT_FALSE(list.HasItem(nullptr));
    list.MakeEmpty();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.FirstItem(), nullptr);
    EXPECT_EQ(list.LastItem(), nullptr);
    EXPECT_TRUE(list.AddItem(item(4)));
    EXPECT_EQ(contents(list), (std::vector<int>{4}));
}

TEST(ListTest, CopiesAndAddsLists)
{
    BList list = make({0, 1});
    BList copy(list);
    EXPECT_TRUE(copy == list);
    // The list is its own source here. Its items must be taken as they were before the insertion:
    // 0, then 0 1, then 1.
    EXPECT_TRUE(list.AddList(&list, 1));
    EXPECT_EQ(contents(list), (std::vector<int>{0, 0, 1, 1}));
    copy = list;
    EXPECT_EQ(contents(copy), (std::vector<int>{0, 0, 1, 1}));
    EXPECT_FALSE(list.AddList(nullptr));
    EXPECT_FALSE(list.AddList(&copy, 9));
}

TEST(ListTest, SortsAndVisits)
{
    BList list = make({3, 0, 2, 1});
    // The comparator receives pointers to the slots, not the items, hence the extra dereference.
    // Address order equals index order within gItems.
    list.SortItems([](const void* a, const void* b) {
        const int* x = *static_cast<int* const*>(a);
        const int* y = *static_cast<int* const*>(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    });
    EXPECT_EQ(contents(list), (std::vector<int>{0, 1, 2, 3}));
    int visited = 0;
    // Returning true ends the walk: item 0, then item 1, so two visits of four.
    list.DoForEach(
        [](void* current, void* count) {
            ++*static_cast<int*>(count);
            return current == item(1);
        },
        &visited);
    EXPECT_EQ(visited, 2);
}

TEST(ListTest, ZeroBlockSizeStillGrows)
{
    // A block size of 0 must not become a growth step of 0, which would leave no room for the
    // first item.
    BList list(0);
    for (int i = 0; i < 8; i++)
        EXPECT_TRUE(list.AddItem(item(i)));
    EXPECT_EQ(list.CountItems(), 8);
}
