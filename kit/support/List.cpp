/*
 * Stores untyped pointers in one growing array. The list owns the array but not what the items
 * point to, so removing or emptying never frees an item. Insertions go through Reserve for room
 * and then shift the tail; fCount is the number in use and stays at or below fCapacity. Bad
 * indexes are refused with false or null, and the list stays unchanged.
 */
#include "List.h"

#include <cstdlib>
#include <cstring>

// A block size below 1 becomes 1, because Reserve divides by it.
BList::BList(int32 blockSize)
    : fItems(nullptr), fCount(0), fCapacity(0), fBlockSize(blockSize > 0 ? blockSize : 1)
{
}

BList::BList(const BList& other) : BList(other.fBlockSize)
{
    AddList(&other);
}

BList::~BList()
{
    std::free(fItems);
}

BList& BList::operator=(const BList& other)
{
    // Without this check, assigning a list to itself would empty it before its items were copied.
    if (this != &other) {
        MakeEmpty();
        fBlockSize = other.fBlockSize;
        AddList(&other);
    }
    return *this;
}

bool BList::operator==(const BList& other) const
{
    // Compares the pointers, not what they point to. The count check keeps memcmp away from the
    // null array of an empty list.
    return fCount == other.fCount &&
           (fCount == 0 || std::memcmp(fItems, other.fItems, fCount * sizeof(void*)) == 0);
}

bool BList::Reserve(int32 count)
{
    if (count <= fCapacity)
        return true;
    // Rounds up to whole blocks: with a block size of 20, a count of 21 gives (21 + 19) / 20 = 2
    // blocks, so 40 slots. The 64-bit sum cannot overflow before the limit is checked.
    int64 blocks = (int64(count) + fBlockSize - 1) / fBlockSize;
    int64 capacity = blocks * fBlockSize;
    if (capacity > INT32_MAX)
        return false;
    // The result goes to a local first: when realloc fails, the old array is still valid and still
    // owned by fItems.
    void** items = static_cast<void**>(std::realloc(fItems, size_t(capacity) * sizeof(void*)));
    if (items == nullptr)
        return false;
    fItems = items;
    fCapacity = int32(capacity);
    return true;
}

bool BList::AddItem(void* item)
{
    return AddItem(item, fCount);
}

bool BList::AddItem(void* item, int32 index)
{
    // The test for INT32_MAX must come before Reserve, or fCount + 1 would overflow.
    if (index < 0 || index > fCount || fCount == INT32_MAX || !Reserve(fCount + 1))
        return false;
    std::memmove(fItems + index + 1, fItems + index, size_t(fCount - index) * sizeof(void*));
    fItems[index] = item;
    fCount++;
    return true;
}

bool BList::AddList(const BList* list)
{
    return AddList(list, fCount);
}

bool BList::AddList(const BList* list, int32 index)
{
    if (list == nullptr || index < 0 || index > fCount)
        return false;
    int32 added = list->fCount;
    if (added == 0)
        return true;
    if (int64(fCount) + added > INT32_MAX || !Reserve(fCount + added))
        return false;
    // list may be this very list: copy its items before moving ours.
    void** source = list->fItems;
    std::memmove(fItems + index + added, fItems + index, size_t(fCount - index) * sizeof(void*));
    // The move has split the items in two, so they are copied in two pieces. For A B C inserted at
    // index 1, B C now sit at 4 and 5; A goes to 1, then B C to 2 and 3, giving A A B C B C.
    if (list == this) {
        std::memcpy(fItems + index, fItems, size_t(index) * sizeof(void*));
        std::memcpy(fItems + 2 * index, fItems + index + added,
                    size_t(added - index) * sizeof(void*));
    } else {
        std::memcpy(fItems + index, source, size_t(added) * sizeof(void*));
    }
    fCount += added;
    return true;
}

// Removes only the first occurrence of a pointer that was added more than once.
bool BList::RemoveItem(void* item)
{
    int32 index = IndexOf(item);
    if (index < 0)
        return false;
    RemoveItem(index);
    return true;
}

void* BList::RemoveItem(int32 index)
{
    if (index < 0 || index >= fCount)
        return nullptr;
    void* item = fItems[index];
    RemoveItems(index, 1);
    return item;
}

bool BList::RemoveItems(int32 index, int32 count)
{
    if (index < 0 || index >= fCount || count < 0)
        return false;
    // Written as a subtraction so that a huge count cannot overflow: with 5 items, index 3 and
    // count 10, it is cut to 2.
    if (count > fCount - index)
        count = fCount - index;
    std::memmove(fItems + index, fItems + index + count,
                 size_t(fCount - index - count) * sizeof(void*));
    fCount -= count;
    return true;
}

bool BList::ReplaceItem(int32 index, void* item)
{
    if (index < 0 || index >= fCount)
        return false;
    fItems[index] = item;
    return true;
}

bool BList::SwapItems(int32 indexA, int32 indexB)
{
    if (indexA < 0 || indexA >= fCount || indexB < 0 || indexB >= fCount)
        return false;
    void* item = fItems[indexA];
    fItems[indexA] = fItems[indexB];
    fItems[indexB] = item;
    return true;
}

bool BList::MoveItem(int32 fromIndex, int32 toIndex)
{
    if (fromIndex < 0 || fromIndex >= fCount || toIndex < 0 || toIndex >= fCount)
        return false;
    void* item = fItems[fromIndex];
    // toIndex is the final position of the item: moving 0 to 2 in A B C D shifts B and C left and
    // gives B C A D.
    if (fromIndex < toIndex)
        std::memmove(fItems + fromIndex, fItems + fromIndex + 1,
                     size_t(toIndex - fromIndex) * sizeof(void*));
    else if (fromIndex > toIndex)
        std::memmove(fItems + toIndex + 1, fItems + toIndex,
                     size_t(fromIndex - toIndex) * sizeof(void*));
    fItems[toIndex] = item;
    return true;
}

void BList::MakeEmpty()
{
    std::free(fItems);
    fItems = nullptr;
    fCount = 0;
    fCapacity = 0;
}

// compare receives the addresses of two array slots, so it must dereference once to get the items.
// qsort promises no order for equal items.
void BList::SortItems(int (*compare)(const void*, const void*))
{
    if (compare != nullptr && fCount > 1)
        std::qsort(fItems, size_t(fCount), sizeof(void*), compare);
}

void BList::DoForEach(bool (*func)(void* item))
{
    if (func == nullptr)
        return;
    // A callback returning true stops the loop. fCount is read again on each pass, so if the
    // callback removes the current item, the next one slides into its place and is skipped.
    for (int32 i = 0; i < fCount; i++) {
        if (func(fItems[i]))
            break;
    }
}

void BList::DoForEach(bool (*func)(void* item, void* arg), void* arg)
{
    if (func == nullptr)
        return;
    for (int32 i = 0; i < fCount; i++) {
        if (func(fItems[i], arg))
            break;
    }
}

// Null can also be a stored item, so only the index range tells the two cases apart.
void* BList::ItemAt(int32 index) const
{
    if (index < 0 || index >= fCount)
        return nullptr;
    return fItems[index];
}

void* BList::FirstItem() const
{
    return fCount > 0 ? fItems[0] : nullptr;
}

void* BList::LastItem() const
{
    return fCount > 0 ? fItems[fCount - 1] : nullptr;
}

int32 BList::IndexOf(const void* item) const
{
    for (int32 i = 0; i < fCount; i++) {
        if (fItems[i] == item)
            return i;
    }
    return -1;
}
