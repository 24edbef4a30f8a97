/*
 * Keeps one window alive for a borrowed view and drives it by messages. A load request attaches a
 * view, and an unload request detaches it and may pass the unload on to the application. Closing
 * the window merely hides it until the application has said that it is quitting.
 */
#include "PluginUIWindow.h"

#include <AppDefs.h>
#include <Message.h>
#include <Application.h>
#include <TCMessages.h>
#include <View.h>

PluginUIWindow::PluginUIWindow(BRect frame, const char* title)
    : BWindow(frame, title, B_FLOATING_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, B_NOT_ZOOMABLE,
              B_CURRENT_WORKSPACE),
      currentView(nullptr),
      quitting(false)
{
    be_app->PostMessage(TC_WINDOW_ADDED);
    // A new window starts hidden, and hiding nests: this pair cancels out, leaving it hidden, but
    // the first Show also starts its message loop.
    Hide();
    Show();
}

PluginUIWindow::~PluginUIWindow()
{
    // The view belongs to its plug-in: never let the window delete it.
    if (currentView != nullptr)
        currentView->RemoveSelf();
}

void PluginUIWindow::SwapView(BView* view)
{
    if (view == nullptr) {
        if (currentView != nullptr) {
            currentView->RemoveSelf();
            currentView = nullptr;
            ResizeTo(5, 5);
        }
        return;
    }
    if (view == currentView)
        return;
    currentView = view;
    view->MoveTo(0, 0);
    AddChild(view);
    view->ResizeToPreferred();
    const BRect bounds = view->Bounds();
    ResizeTo(bounds.right - bounds.left, bounds.bottom - bounds.top);
}

void PluginUIWindow::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case TC_LOAD_UI: {
        void* view;
        if (message->FindPointer("view", &view) != B_OK)
            break;
        if (IsHidden())
            Show();
        SwapView(static_cast<BView*>(view));
        break;
    }
    case TC_UNLOAD_UI: {
        // The view is detached before the unload is sent on, so the plug-in is not asked to go
        // while its view is still attached.
        SwapView(nullptr);
        if (!IsHidden())
            Hide();
        if (message->HasField("kill")) {
            // The copy keeps the request's other fields for the application; only the code
            // changes.
            BMessage unload(*message);
            unload.what = TC_UNLOAD_PLUGIN;
            be_app_messenger.SendMessage(&unload);
        }
        break;
    }
    case TC_APP_IS_QUITTING:
        // Must be set before the quit request is handled, or QuitRequested would only hide the
        // window.
        quitting = true;
        PostMessage(B_QUIT_REQUESTED);
        BWindow::MessageReceived(message);
        break;
    default:
        BWindow::MessageReceived(message);
    }
}

bool PluginUIWindow::QuitRequested()
{
    if (quitting) {
        be_app_messenger.SendMessage(TC_WINDOW_SUBTRACTED);
        return true;
    }
    if (!IsHidden())
        Hide();
    return false;
}
