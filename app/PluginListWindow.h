#pragma once
// The catalogue: every plug-in found at start-up, by kind, as drag sources.
// Plug-ins left out because they failed are listed last, under a heading of
// their own; invoking one of them (a double click, or Enter) brings it back
// into the catalogue.

#include <OutlineListView.h>
#include <Window.h>

class BBitmap;

class PluginListWindow : public BWindow {
public:
    PluginListWindow(BRect frame, const char* title);
    ~PluginListWindow() override;

    void MessageReceived(BMessage* message) override;
    bool QuitRequested() override;
};

class PluginOutlineListView : public BOutlineListView {
public:
    PluginOutlineListView(BRect frame, const char* name);
    ~PluginOutlineListView() override;

    void MessageReceived(BMessage* message) override;
    bool InitiateDrag(BPoint point, int32 index, bool wasSelected) override;
    void PopulateList();
    // Row type of a plug-in left out.
    static constexpr int32 kLeftOut = -1;

    class PluginListItem : public BStringItem {
    public:
        PluginListItem(const char* text, int32 type, int32 index, uint32 outlineLevel,
                       bool expanded);

        int32 type;
        int32 index;
    };

    BBitmap* sourceIcon;
    BBitmap* mixerIcon;
    BBitmap* filterIcon;
    BBitmap* outputIcon;
    BMessage* sourceCatalogue;
    BMessage* mixerCatalogue;
    BMessage* filterCatalogue;
    BMessage* outputCatalogue;
    BMessage* leftOutCatalogue;

private:
    void BringBack(int32 row);
};
