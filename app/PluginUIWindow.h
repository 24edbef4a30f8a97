#pragma once
// Shows one plug-in's settings view, which it borrows and never deletes; the
// first stop of every unload, so a view never outlives its plug-in on screen.

#include <Window.h>

class PluginUIWindow : public BWindow {
public:
    PluginUIWindow(BRect frame, const char* title);
    ~PluginUIWindow() override;

    void MessageReceived(BMessage* message) override;
    bool QuitRequested() override;
    void SwapView(BView* view);

    BView* currentView;
    bool quitting;
};
