#pragma once
// What SDL keeps to itself of a file drag from the desktop (XDND): where it
// is while it lasts, whether it left, where it was dropped, and its files
// before the drop. SDL answers the source and delivers the dropped files;
// this reads the same X messages beside it (SDL passes them on as window
// manager events) and asks the source for the files on an X connection of
// its own, so SDL never sees that conversation. Display thread only.

#include <SDL.h>

#include <string>
#include <vector>

#include "Point.h"

typedef struct _XDisplay Display;

namespace kit_private
{

class XdndReceiver
{
public:
    enum Step { NOTHING, ENTERED, MOVED, LEFT, DROPPED };

    XdndReceiver() = default;
    ~XdndReceiver();
    XdndReceiver(const XdndReceiver&) = delete;
    XdndReceiver& operator=(const XdndReceiver&) = delete;

    // Starts listening; does nothing off X11. Call once SDL's video is up.
    void Open();

    // What one event SDL passed on means for the drag; for MOVED and
    // DROPPED, `screen` gets the drag's point on the screen.
    Step Handle(const SDL_Event& event, BPoint* screen);
    // True when the source has told the files of the drag in progress.
    bool TakeFiles(std::vector<std::string>* paths);
    // The point of the last drop, until taken; false when none is waiting.
    bool TakeDropPoint(BPoint* screen);

private:
    void RequestFiles();

    ::Display* fX = nullptr;
    unsigned long fRequestor = 0;
    unsigned long fEnter = 0, fPosition = 0, fLeave = 0, fDrop = 0;
    unsigned long fSelection = 0, fUriList = 0, fProperty = 0;
    bool fActive = false;
    bool fDropWaiting = false;
    BPoint fLast;
};

// The local paths of a text/uri-list; other URIs are skipped.
std::vector<std::string> paths_from_uri_list(const std::string& list);

} // namespace kit_private
