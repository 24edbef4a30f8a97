#pragma once
// A row of a list view; BStringItem is a row that shows one line of text.

#include <string>

#include "Rect.h"
#include "SupportDefs.h"

class BFont;
class BView;

class BListItem
{
public:
    explicit BListItem(uint32 outlineLevel = 0, bool expanded = true);
    virtual ~BListItem();

    float Height() const;
    float Width() const;
    void SetHeight(float height);
    void SetWidth(float width);

    bool IsSelected() const;
    void Select();
    void Deselect();
    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const;

    bool IsExpanded() const;
    void SetExpanded(bool expanded);
    uint32 OutlineLevel() const;
    void SetOutlineLevel(uint32 level);

    // Draws the row into owner over frame; complete asks for the background too.
    virtual void DrawItem(BView* owner, BRect frame, bool complete = false) = 0;
    // Called when the item joins a list or the list's font changes: sets the
    // item's width and height for the owner's font.
    virtual void Update(BView* owner, const BFont* font);

    BListItem(const BListItem&) = delete;
    BListItem& operator=(const BListItem&) = delete;

private:
    friend class BOutlineListView;

    float fWidth;
    float fHeight;
    uint32 fLevel;
    bool fSelected;
    bool fEnabled;
    bool fExpanded;
    bool fHasSubitems;

    bool HasSubitems() const { return fHasSubitems; }
    void SetHasSubitems(bool has) { fHasSubitems = has; }
};

class BStringItem : public BListItem
{
public:
    explicit BStringItem(const char* text, uint32 outlineLevel = 0, bool expanded = true);
    ~BStringItem() override;

    void DrawItem(BView* owner, BRect frame, bool complete = false) override;
    void Update(BView* owner, const BFont* font) override;

    virtual void SetText(const char* text);
    const char* Text() const;

private:
    std::string fText;
    float fBaselineOffset;
};
