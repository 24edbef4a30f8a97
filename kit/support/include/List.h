#pragma once
// An ordered array of untyped pointers that grows in blocks of a fixed size.

#include "SupportDefs.h"

class BList
{
public:
    explicit BList(int32 blockSize = 20);
    BList(const BList& other);
    ~BList();
    BList& operator=(const BList& other);
    bool operator==(const BList& other) const;
    bool operator!=(const BList& other) const { return !(*this == other); }

    // Adding fails (false) for an index outside 0..CountItems() or when out of memory.
    bool AddItem(void* item);
    bool AddItem(void* item, int32 index);
    bool AddList(const BList* list);
    bool AddList(const BList* list, int32 index);

    // Removes the first occurrence of item.
    bool RemoveItem(void* item);
    // Returns the removed item, or null for a bad index.
    void* RemoveItem(int32 index);
    bool RemoveItems(int32 index, int32 count);
    bool ReplaceItem(int32 index, void* item);
    bool SwapItems(int32 indexA, int32 indexB);
    // Takes the item out of fromIndex and puts it back so that it ends up at toIndex.
    bool MoveItem(int32 fromIndex, int32 toIndex);
    void MakeEmpty();

    void SortItems(int (*compare)(const void*, const void*));
    // Calls func on each item in order until it returns true.
    void DoForEach(bool (*func)(void* item));
    void DoForEach(bool (*func)(void* item, void* arg), void* arg);

    // Null for a bad index.
    void* ItemAt(int32 index) const;
    void* ItemAtFast(int32 index) const { return fItems[index]; }
    void* FirstItem() const;
    void* LastItem() const;
    void** Items() const { return fItems; }

    bool HasItem(const void* item) const { return IndexOf(item) >= 0; }
    int32 IndexOf(const void* item) const;
    int32 CountItems() const { return fCount; }
    bool IsEmpty() const { return fCount == 0; }

private:
    bool Reserve(int32 count);

    void** fItems;
    int32 fCount;
    int32 fCapacity;
    int32 fBlockSize;
};
