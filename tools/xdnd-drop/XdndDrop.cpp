// xdnd-drop [--vanish] X Y FILE...: drops files on the window at root point
// (X, Y) the way a file manager does (XDND, text/uri-list). Exits 0 once the
// target has taken the drop, 1 if it refused or did not answer within five
// seconds. With --vanish it exits as soon as it has sent the drop, as a
// source that crashes would, leaving the target to talk to a window that is gone.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

Display* gX;
Window gSource;

Atom atom(const char* name)
{
    return XInternAtom(gX, name, False);
}

std::string uri_for(const char* path)
{
    std::string uri = "file://";
    for (const char* p = path; *p; p++) {
        unsigned char c = (unsigned char)*p;
        if (isalnum(c) || strchr("/-._~", c)) {
            uri.push_back((char)c);
        } else {
            char escaped[4];
            snprintf(escaped, sizeof(escaped), "%%%02X", c);
            uri += escaped;
        }
    }
    return uri;
}

// The outermost window at the root point that takes drops, and its version.
Window target_at(int x, int y, long* version)
{
    Window root = DefaultRootWindow(gX), w = root;
    while (true) {
        Window child = None;
        int tx, ty;
        if (!XTranslateCoordinates(gX, root, w, x, y, &tx, &ty, &child) || child == None)
            return None;
        Atom type;
        int format;
        unsigned long count, rest;
        unsigned char* data = nullptr;
        bool aware = XGetWindowProperty(gX, child, atom("XdndAware"), 0, 1, False, AnyPropertyType,
                                        &type, &format, &count, &rest, &data) == Success &&
                     data && count == 1;
        if (aware)
            *version = *(long*)data;
        if (data)
            XFree(data);
        if (aware)
            return child;
        w = child;
    }
}

void send(Window target, const char* type, long l1, long l2, long l3, long l4)
{
    XEvent e;
    memset(&e, 0, sizeof(e));
    e.xclient.type = ClientMessage;
    e.xclient.display = gX;
    e.xclient.window = target;
    e.xclient.message_type = atom(type);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)gSource;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(gX, target, False, NoEventMask, &e);
    XFlush(gX);
}

bool next_event(XEvent* e, int timeoutMs)
{
    while (!XPending(gX)) {
        pollfd p = {ConnectionNumber(gX), POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0)
            return false;
    }
    XNextEvent(gX, e);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    bool vanish = argc > 1 && strcmp(argv[1], "--vanish") == 0;
    if (vanish) {
        argv++;
        argc--;
    }
    if (argc < 4) {
        fprintf(stderr, "usage: xdnd-drop [--vanish] X Y FILE...\n");
        return 2;
    }
    gX = XOpenDisplay(nullptr);
    if (!gX) {
        fprintf(stderr, "xdnd-drop: no X display\n");
        return 1;
    }
    int x = atoi(argv[1]), y = atoi(argv[2]);
    std::string uris;
    for (int i = 3; i < argc; i++)
        uris += uri_for(argv[i]) + "\r\n";

    Window root = DefaultRootWindow(gX);
    gSource = XCreateSimpleWindow(gX, root, -10, -10, 1, 1, 0, 0, 0);
    XWarpPointer(gX, None, root, 0, 0, 0, 0, x, y);
    XSync(gX, False);
    long version = 0;
    Window target = target_at(x, y, &version);
    if (target == None) {
        fprintf(stderr, "xdnd-drop: no window takes drops at %d,%d\n", x, y);
        return 1;
    }
    if (version > 5)
        version = 5;
    Atom uriList = atom("text/uri-list");
    XSetSelectionOwner(gX, atom("XdndSelection"), gSource, CurrentTime);
    send(target, "XdndEnter", version << 24, (long)uriList, None, None);
    send(target, "XdndPosition", 0, ((long)x << 16) | (y & 0xffff), CurrentTime,
         (long)atom("XdndActionCopy"));

    bool dropped = false;
    XEvent e;
    while (next_event(&e, 5000)) {
        if (e.type == ClientMessage && e.xclient.message_type == atom("XdndStatus")) {
            if (!(e.xclient.data.l[1] & 1)) {
                send(target, "XdndLeave", 0, 0, 0, 0);
                fprintf(stderr, "xdnd-drop: the window refused the files\n");
                return 1;
            }
            if (!dropped) {
                send(target, "XdndDrop", 0, CurrentTime, 0, 0);
                dropped = true;
                if (vanish) {
                    XCloseDisplay(gX);
                    return 0;
                }
            }
        } else if (e.type == SelectionRequest) {
            XSelectionRequestEvent& r = e.xselectionrequest;
            XEvent reply;
            memset(&reply, 0, sizeof(reply));
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = r.requestor;
            reply.xselection.selection = r.selection;
            reply.xselection.target = r.target;
            reply.xselection.time = r.time;
            reply.xselection.property = None;
            if (r.target == uriList) {
                Atom property = r.property != None ? r.property : r.target;
                XChangeProperty(gX, r.requestor, property, uriList, 8, PropModeReplace,
                                (const unsigned char*)uris.data(), (int)uris.size());
                reply.xselection.property = property;
            }
            XSendEvent(gX, r.requestor, False, NoEventMask, &reply);
            XFlush(gX);
        } else if (e.type == ClientMessage && e.xclient.message_type == atom("XdndFinished")) {
            XCloseDisplay(gX);
            return 0;
        }
    }
    fprintf(stderr, "xdnd-drop: no answer from the window\n");
    return 1;
}
