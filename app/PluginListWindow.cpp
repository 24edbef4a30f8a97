/*
 * Shows the plug-in catalogues as an outline of headings and rows, and turns a dragged row into a
 * message that describes one plug-in. The list asks the application for the catalogues, keeps the
 * pointers that come back and builds its rows from them. A row holds just a kind and a position in
 * that kind's catalogue, so the library, name and index are looked up when the row is dragged or
 * invoked. Invoking a left-out row sends a request, waits for the reply and then asks for the
 * catalogues again, which rebuilds the rows.
 */
#include "PluginListWindow.h"

#include <AppDefs.h>
#include <Message.h>
#include <Application.h>
#include <Bitmap.h>
#include <ScrollView.h>
#include <TCMessages.h>
#include <TCPlugin.h>

#include <vector>

#include "AppResStrings.h"
#include "Icons.h"

PluginListWindow::PluginListWindow(BRect frame, const char* title)
    : BWindow(frame, title, B_DOCUMENT_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
              B_NOT_ZOOMABLE | B_NOT_CLOSABLE | B_WILL_ACCEPT_FIRST_CLICK, B_CURRENT_WORKSPACE)
{
    be_app->PostMessage(TC_WINDOW_ADDED);
    BRect listFrame = Bounds();
    // The scroll view puts its bars outside the list's frame, so the list gives up their width and
    // height to keep the whole inside the window.
    listFrame.right -= B_V_SCROLL_BAR_WIDTH;
    listFrame.bottom -= B_H_SCROLL_BAR_HEIGHT;
    PluginOutlineListView* list = new PluginOutlineListView(listFrame, "pluginlist");
    AddChild(new BScrollView("listscroll", list, B_FOLLOW_ALL_SIDES, 0, true, true,
                             B_FANCY_BORDER));
    Show();
    BMessage request(TC_GET_ALL_PLUGINS);
    // The list is named as the reply handler, so the answer reaches its MessageReceived and not
    // the window's. It must already be attached to the window by now, as a handler without a
    // looper cannot receive a reply.
    be_app->PostMessage(&request, be_app, list);
}

PluginListWindow::~PluginListWindow() = default;

void PluginListWindow::MessageReceived(BMessage* message)
{
    // The window has no close button, so it goes when the application says so. Posting
    // B_QUIT_REQUESTED takes the normal way through QuitRequested, which sends the notice that
    // pairs with the constructor's TC_WINDOW_ADDED.
    if (message->what == TC_APP_IS_QUITTING)
        PostMessage(B_QUIT_REQUESTED);
    else if (message->what == TC_BRING_BACK_PLUGIN) {
        // The list's invocation, which comes to its window.
        if (auto* list = dynamic_cast<PluginOutlineListView*>(FindView("pluginlist")))
            list->MessageReceived(message);
    } else
        BWindow::MessageReceived(message);
}

bool PluginListWindow::QuitRequested()
{
    be_app->PostMessage(TC_WINDOW_SUBTRACTED);
    return true;
}

// type is 0 for a heading, kLeftOut for a plug-in left out and a TC_..._PLUGIN value otherwise.
// index is the row's position in its catalogue, not the plug-in's index in its library.
PluginOutlineListView::PluginListItem::PluginListItem(const char* text, int32 type, int32 index,
                                                      uint32 outlineLevel, bool expanded)
    : BStringItem(text, outlineLevel, expanded), type(type), index(index)
{
}

// The icons belong to the list and are deleted with it. The catalogue pointers are borrowed from
// the answer to TC_GET_ALL_PLUGINS, so they start null and the destructor leaves them alone.
PluginOutlineListView::PluginOutlineListView(BRect frame, const char* name)
    : BOutlineListView(frame, name, B_SINGLE_SELECTION_LIST, B_FOLLOW_ALL_SIDES,
                       B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS),
      sourceIcon(load_icon(ICON_SOURCE)), mixerIcon(load_icon(ICON_MIXER)),
      filterIcon(load_icon(ICON_FILTER)), outputIcon(load_icon(ICON_OUTPUT)),
      sourceCatalogue(nullptr), mixerCatalogue(nullptr), filterCatalogue(nullptr),
      outputCatalogue(nullptr), leftOutCatalogue(nullptr)
{
    SetInvocationMessage(new BMessage(TC_BRING_BACK_PLUGIN));
}

PluginOutlineListView::~PluginOutlineListView()
{
    // Emptied at once: taking the rows out one by one would lay out the rest
    // anew each time, which a catalogue of a hundred effects makes slow.
    std::vector<BListItem*> rows;
    // The full list includes rows hidden under a collapsed heading. Their pointers are gathered
    // first because MakeEmpty drops the rows without deleting them.
    for (int32 i = 0; i < FullListCountItems(); i++)
        rows.push_back(FullListItemAt(i));
    MakeEmpty();
    for (BListItem* row : rows)
        delete row;
    delete sourceIcon;
    delete mixerIcon;
    delete filterIcon;
    delete outputIcon;
}

void PluginOutlineListView::MessageReceived(BMessage* message)
{
    if (message->what == TC_BRING_BACK_PLUGIN) {
        int32 row;
        // BListView adds the number of the selected row to its invocation message as "index".
        if (message->FindInt32("index", &row) == B_OK)
            BringBack(row);
        return;
    }
    if (message->what != TC_GET_ALL_PLUGINS) {
        BOutlineListView::MessageReceived(message);
        return;
    }
    // Field i of the answer fills target i, so the two arrays must keep the same order.
    BMessage** targets[] = {&sourceCatalogue, &mixerCatalogue, &filterCatalogue,
                            &outputCatalogue};
    const char* fields[] = {"sources", "mixers", "filters", "outputs"};
    for (int32 i = 0; i < 4; i++) {
        void* catalogue;
        if (message->FindPointer(fields[i], &catalogue) != B_OK)
            break;
        *targets[i] = static_cast<BMessage*>(catalogue);
    }
    // Starts as null, so an answer without this field clears the old pointer and no left-out
    // heading is shown.
    void* leftOut = nullptr;
    message->FindPointer("leftout", &leftOut);
    leftOutCatalogue = static_cast<BMessage*>(leftOut);
    if (sourceCatalogue != nullptr)
        PopulateList();
}

void PluginOutlineListView::BringBack(int32 row)
{
    auto* item = dynamic_cast<PluginListItem*>(ItemAt(row));
    const char* name;
    const char* desc;
    int32 index;
    // Invoking a heading or an ordinary row does nothing. Two indices meet here: item->index finds
    // the entry in the left-out catalogue, while the "index" read from it is the plug-in's place
    // in its library's table. The second row left out has item->index 1 but may well carry index
    // 4.
    if (item == nullptr || item->type != kLeftOut || leftOutCatalogue == nullptr ||
        leftOutCatalogue->FindString("name", item->index, &name) != B_OK ||
        leftOutCatalogue->FindString("desc", item->index, &desc) != B_OK ||
        leftOutCatalogue->FindInt32("index", item->index, &index) != B_OK)
        return;
    BMessage back(TC_BRING_BACK_PLUGIN);
    back.AddString("name", name);
    back.AddString("desc", desc);
    back.AddInt32("index", index);
    BMessage reply;
    // The reply is waited for, so the catalogues are asked for again only after this request has
    // been answered.
    be_app_messenger.SendMessage(&back, &reply, B_INFINITE_TIMEOUT, B_INFINITE_TIMEOUT);
    BMessage request(TC_GET_ALL_PLUGINS);
    be_app->PostMessage(&request, be_app, this);
}

void PluginOutlineListView::PopulateList()
{
    struct Kind {
        BMessage* catalogue;
        int32 label;
        int32 type;
    };
    std::vector<BListItem*> rows;
    for (int32 i = 0; i < FullListCountItems(); i++)
        rows.push_back(FullListItemAt(i));
    MakeEmpty();
    for (BListItem* row : rows)
        delete row;
    const Kind kinds[] = {{sourceCatalogue, STR_SOURCES, TC_SOURCE_PLUGIN},
                          {mixerCatalogue, STR_MIXERS, TC_MIXER_PLUGIN},
                          {filterCatalogue, STR_FILTERS, TC_FILTER_PLUGIN},
                          {outputCatalogue, STR_OUTPUTS, TC_OUTPUT_PLUGIN}};
    for (const Kind& kind : kinds) {
        if (kind.catalogue == nullptr)
            continue;
        type_code found;
        int32 count = 0;
        // A catalogue to which nothing was added has no "desc" field, so GetInfo fails and the
        // kind shows its heading alone.
        if (kind.catalogue->GetInfo("desc", &found, &count) != B_OK)
            count = 0;
        PluginListItem* heading = new PluginListItem(app_string(kind.label), 0, 0, 0, true);
        AddItem(heading);
        for (int32 i = 0; i < count; i++) {
            const char* desc;
            // The row keeps i, so it still finds its own entry wherever the list places it.
            if (kind.catalogue->FindString("desc", i, &desc) == B_OK)
                AddUnder(new PluginListItem(desc, kind.type, i, 1, false), heading);
        }
    }
    const char* desc;
    if (leftOutCatalogue == nullptr || leftOutCatalogue->FindString("desc", &desc) != B_OK)
        return;
    auto* heading = new PluginListItem("Left out (double-click to bring back)", 0, 0, 0, true);
    AddItem(heading);
    // The first position without a "desc" ends the entries, so no count is needed.
    for (int32 i = 0; leftOutCatalogue->FindString("desc", i, &desc) == B_OK; i++)
        AddUnder(new PluginListItem(desc, kLeftOut, i, 1, false), heading);
}

bool PluginOutlineListView::InitiateDrag(BPoint, int32 index, bool)
{
    PluginListItem* row = dynamic_cast<PluginListItem*>(ItemAt(index));
    if (row == nullptr || row->type == 0)
        return true;

    BMessage* catalogue = nullptr;
    BBitmap* icon = nullptr;
    uint32 code = 0;
    switch (row->type) {
    case TC_SOURCE_PLUGIN: catalogue = sourceCatalogue; icon = sourceIcon; code = TC_SOURCE_DRAG; break;
    case TC_MIXER_PLUGIN: catalogue = mixerCatalogue; icon = mixerIcon; code = TC_MIXER_DRAG; break;
    case TC_FILTER_PLUGIN: catalogue = filterCatalogue; icon = filterIcon; code = TC_FILTER_DRAG; break;
    case TC_OUTPUT_PLUGIN: catalogue = outputCatalogue; icon = outputIcon; code = TC_OUTPUT_DRAG; break;
    // A row left out cannot be dragged; it has to be brought back first.
    default: return true;
    }

    BMessage drag(code);
    const char* name;
    const char* desc;
    int32 addOnIndex;
    if (catalogue != nullptr && catalogue->FindString("name", row->index, &name) == B_OK &&
        catalogue->FindString("desc", row->index, &desc) == B_OK &&
        catalogue->FindInt32("index", row->index, &addOnIndex) == B_OK) {
        drag.AddString("name", name);
        drag.AddString("desc", desc);
        drag.AddInt32("index", addOnIndex);
    }
    // DragMessage takes the bitmap over and deletes it after the drag, so it gets a copy and the
    // list's icon stays usable for the next one.
    BBitmap* image = new BBitmap(icon->Bounds(), B_CMAP8);
    image->SetBits(icon->Bits(), icon->BitsLength(), 0, B_CMAP8);
    DragMessage(&drag, image, B_OP_OVER, BPoint(15, 15), nullptr);
    return true;
}
