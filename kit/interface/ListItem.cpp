/*
 * Holds the state of one list row and, for rows of text, measures and draws it. The owning list
 * calls Update to set the size before it lays out or draws the row, then DrawItem with the row's
 * frame. The setters only store values: redrawing and notifying are left to the list.
 */
#include "ListItem.h"

#include <cmath>

#include "Font.h"
#include "View.h"
#include "private/ControlLook.h"

using namespace kit_private;

// Width and height are 0 until Update measures the item.
BListItem::BListItem(uint32 outlineLevel, bool expanded)
    : fWidth(0), fHeight(0), fLevel(outlineLevel), fSelected(false), fEnabled(true),
      fExpanded(expanded), fHasSubitems(false)
{
}

BListItem::~BListItem() = default;

float BListItem::Height() const
{
    return fHeight;
}
float BListItem::Width() const
{
    return fWidth;
}
void BListItem::SetHeight(float height)
{
    fHeight = height;
}
void BListItem::SetWidth(float width)
{
    fWidth = width;
}
bool BListItem::IsSelected() const
{
    return fSelected;
}
// Only sets the flag. BListView::Select also redraws the row and reports the change, so go through
// the list for an item that is in one.
void BListItem::Select()
{
    fSelected = true;
}
void BListItem::Deselect()
{
    fSelected = false;
}
void BListItem::SetEnabled(bool enabled)
{
    fEnabled = enabled;
}
bool BListItem::IsEnabled() const
{
    return fEnabled;
}
bool BListItem::IsExpanded() const
{
    return fExpanded;
}
void BListItem::SetExpanded(bool expanded)
{
    fExpanded = expanded;
}
uint32 BListItem::OutlineLevel() const
{
    return fLevel;
}
void BListItem::SetOutlineLevel(uint32 level)
{
    fLevel = level;
}

// Rounds the line height up and adds 2 for a pixel above and below the text: 9.3 + 2.4 + 0.5 gives
// 13 + 2 = 15.
void BListItem::Update(BView*, const BFont* font)
{
    font_height fh;
    font->GetHeight(&fh);
    fHeight = std::ceil(fh.ascent + fh.descent + fh.leading) + 2;
}

BStringItem::BStringItem(const char* text, uint32 outlineLevel, bool expanded)
    : BListItem(outlineLevel, expanded), fText(text ? text : ""), fBaselineOffset(0)
{
}

BStringItem::~BStringItem() = default;

void BStringItem::DrawItem(BView* owner, BRect frame, bool complete)
{
    // The owner's colours are its own: leave them as they were.
    rgb_color high = owner->HighColor();
    rgb_color low = owner->LowColor();
    // An unselected row is filled only on request; otherwise the caller must have painted the
    // background, as BListView::Draw does.
    if (IsSelected() || complete) {
        owner->SetHighColor(IsSelected() ? list_selection_color() : owner->ViewColor());
        owner->FillRect(frame);
    }
    // The low colour has to match what lies behind the text, for drawing that blends glyph edges
    // into it.
    owner->SetLowColor(IsSelected() ? list_selection_color() : owner->ViewColor());
    owner->SetHighColor(text_color(IsEnabled()));
    owner->DrawString(fText.c_str(), BPoint(frame.left + 4, frame.top + fBaselineOffset));
    owner->SetHighColor(high);
    owner->SetLowColor(low);
}

void BStringItem::Update(BView* owner, const BFont* font)
{
    BListItem::Update(owner, font);
    font_height fh;
    font->GetHeight(&fh);
    // The 1 is the upper half of the 2 pixels added to the height. An ascent of 9.3 puts the
    // baseline 11 below the row's top.
    fBaselineOffset = 1 + std::ceil(fh.ascent);
    // The 8 is the 4 pixel inset used in DrawItem, counted on both sides.
    SetWidth(font->StringWidth(fText.c_str()) + 8);
}

// The width keeps its old value until Update runs again.
void BStringItem::SetText(const char* text)
{
    fText = text ? text : "";
}
const char* BStringItem::Text() const
{
    return fText.c_str();
}
