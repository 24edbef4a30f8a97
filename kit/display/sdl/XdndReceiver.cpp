/*
 * Follows file drags from other X11 programs before they are dropped. Handle reads the drag
 * messages that SDL passes on, and an enter message makes RequestFiles ask for the names over a
 * separate connection. TakeFiles collects the answer later without blocking, and TakeDropPoint
 * gives the position of a finished drop once. Open has to succeed first; without its connection no
 * step is reported.
 */
#include "XdndReceiver.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace kit_private
{

namespace
{

// Gives -1 for anything that is not a hex digit, which the caller tests for. 'B' is lowered to 'b'
// and gives 11.
int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = (char)tolower((unsigned char)c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

} // namespace

std::vector<std::string> paths_from_uri_list(const std::string& list)
{
    std::vector<std::string> paths;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find('\n', start);
        if (end == std::string::npos)
            end = list.size();
        std::string line = list.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#' || line.compare(0, 7, "file://") != 0)
            continue;
        // file:///path, or file://host/path for this host.
        size_t slash = line.find('/', 7);
        if (slash == std::string::npos)
            continue;
        std::string path;
        for (size_t i = slash; i < line.size(); i++) {
            int high, low;
            // An escape needs two hex digits within the line: "%41" gives 4 * 16 + 1 = 65, 'A'. A
            // broken one such as "%zz" is kept as written.
            if (line[i] == '%' && i + 2 < line.size() && (high = hex_value(line[i + 1])) >= 0 &&
                (low = hex_value(line[i + 2])) >= 0) {
                path.push_back((char)(high * 16 + low));
                i += 2;
            } else {
                path.push_back(line[i]);
            }
        }
        paths.push_back(path);
    }
    return paths;
}

XdndReceiver::~XdndReceiver()
{
    if (!fX)
        return;
    // The window belongs to the connection, so it goes first.
    XDestroyWindow(fX, fRequestor);
    XCloseDisplay(fX);
}

void XdndReceiver::Open()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    // A second call changes nothing once connected. SDL's video must already be running, as there
    // is no driver name before that.
    if (fX || !driver || strcmp(driver, "x11") != 0)
        return;
    fX = XOpenDisplay(nullptr);
    if (!fX)
        return;
    // This window is not shown; it exists to receive the file names in a property and the event
    // that announces them.
    fRequestor = XCreateSimpleWindow(fX, DefaultRootWindow(fX), -10, -10, 1, 1, 0, 0, 0);
    fEnter = XInternAtom(fX, "XdndEnter", False);
    fPosition = XInternAtom(fX, "XdndPosition", False);
    fLeave = XInternAtom(fX, "XdndLeave", False);
    fDrop = XInternAtom(fX, "XdndDrop", False);
    fSelection = XInternAtom(fX, "XdndSelection", False);
    fUriList = XInternAtom(fX, "text/uri-list", False);
    fProperty = XInternAtom(fX, "TC_DRAGGED_FILES", False);
    XFlush(fX);
    // SDL hands on every X event it reads as a window manager event.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

XdndReceiver::Step XdndReceiver::Handle(const SDL_Event& event, BPoint* screen)
{
    if (!fX || event.type != SDL_SYSWMEVENT || !event.syswm.msg ||
        event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return NOTHING;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type != ClientMessage)
        return NOTHING;
    // Atoms are the server's, the same on both connections.
    const Atom type = x.xclient.message_type;
    if (type == fEnter) {
        fActive = true;
        RequestFiles();
        return ENTERED;
    }
    // Position, leave and drop messages count only after an enter message.
    if (!fActive)
        return NOTHING;
    if (type == fPosition) {
        // Both screen coordinates share one value, x in the upper 16 bits and y in the lower:
        // 0x00640032 is (100, 50).
        long packed = x.xclient.data.l[2];
        fLast = BPoint((float)((packed >> 16) & 0xffff), (float)(packed & 0xffff));
        *screen = fLast;
        return MOVED;
    }
    if (type == fLeave) {
        fActive = false;
        return LEFT;
    }
    // The drag is over, but fLast and fDropWaiting stay set for TakeDropPoint, which is asked when
    // SDL reports the drop complete.
    if (type == fDrop) {
        fActive = false;
        fDropWaiting = true;
        *screen = fLast;
        return DROPPED;
    }
    return NOTHING;
}

// Removes any older answer, then asks the drag's source for its file list. The reply comes later
// as an event that TakeFiles reads; flushing sends the request now.
void XdndReceiver::RequestFiles()
{
    XDeleteProperty(fX, fRequestor, fProperty);
    XConvertSelection(fX, fSelection, fUriList, fProperty, fRequestor, CurrentTime);
    XFlush(fX);
}

bool XdndReceiver::TakeFiles(std::vector<std::string>* paths)
{
    if (!fX)
        return false;
    // The answer to an earlier drag's request may come late and find the
    // property already holding (or emptied for) the next one's: whichever
    // answer reads files gives them.
    bool got = false;
    // Reads only events that are already there, so the display thread does not wait for a slow
    // source.
    while (XPending(fX)) {
        XEvent e;
        XNextEvent(fX, &e);
        // A property of None means the source could not supply the list.
        if (e.type != SelectionNotify || e.xselection.requestor != fRequestor ||
            e.xselection.property == None)
            continue;
        Atom type;
        int format;
        unsigned long count = 0, rest = 0;
        unsigned char* data = nullptr;
        // The length counts 4-byte units, so up to 4 MiB is read. True deletes the property once
        // it has been read to its end.
        if (XGetWindowProperty(fX, fRequestor, fProperty, 0, 1 << 20, True, AnyPropertyType, &type,
                               &format, &count, &rest, &data) == Success &&
            data && format == 8) {
            std::vector<std::string> read =
                paths_from_uri_list(std::string((const char*)data, count));
            if (!read.empty()) {
                *paths = std::move(read);
                got = true;
            }
        }
        if (data)
            XFree(data);
    }
    // Names that arrive after the drag left or dropped are read but not reported, even though
    // `paths` may have been filled.
    return got && fActive;
}

// Gives each drop's point once; later calls return false until another drop.
bool XdndReceiver::TakeDropPoint(BPoint* screen)
{
    if (!fDropWaiting)
        return false;
    fDropWaiting = false;
    *screen = fLast;
    return true;
}

} // namespace kit_private
