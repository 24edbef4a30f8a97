// xdnd-drop [--vanish] [--from X0 Y0 [--steps N]] [--hold] [--leave] X Y FILE...:
// drops files on the window at root point (X, Y) the way a file manager does
// (XDND, text/uri-list). With --from the drag travels from (X0, Y0) to
// (X, Y) in N steps (8 by default), telling each window it crosses where it
// is. Exits 0 once the target has taken the drop, 1 if it refused or did not
// answer within five seconds. With --hold it prints "over" once the target
// has answered the last position and waits for a line on its standard
// input before going on; with --leave it leaves instead of dropping. With
// --vanish it exits as soon as it has sent the drop, as a source that
// crashes would, leaving the target to talk to a window that is gone.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <unistd.h>

#include <algorithm>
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

std::string gUris;

// Gives the files to whoever asks while the drag lasts.
void answer_request(const XSelectionRequestEvent& r)
{
    Atom uriList = atom("text/uri-list");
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
                        (const unsigned char*)gUris.data(), (int)gUris.size());
        reply.xselection.property = property;
    }
    XSendEvent(gX, r.requestor, False, NoEventMask, &reply);
    XFlush(gX);
}

// Waits for the target's answer to a position, serving requests meanwhile:
// 1 accepted, 0 refused, -1 no answer.
int wait_for_status()
{
    XEvent e;
    while (next_event(&e, 5000)) {
        if (e.type == ClientMessage && e.xclient.message_type == atom("XdndStatus"))
            return (e.xclient.data.l[1] & 1) ? 1 : 0;
        if (e.type == SelectionRequest)
            answer_request(e.xselectionrequest);
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    bool vanish = false, hold = false, leave = false, from = false;
    int x0 = 0, y0 = 0, steps = 8;
    int first = 1;
    for (; first < argc && strncmp(argv[first], "--", 2) == 0; first++) {
        if (strcmp(argv[first], "--vanish") == 0) {
            vanish = true;
        } else if (strcmp(argv[first], "--hold") == 0) {
            hold = true;
        } else if (strcmp(argv[first], "--leave") == 0) {
            leave = true;
        } else if (strcmp(argv[first], "--from") == 0 && first + 2 < argc) {
            from = true;
            x0 = atoi(argv[++first]);
            y0 = atoi(argv[++first]);
        } else if (strcmp(argv[first], "--steps") == 0 && first + 1 < argc) {
            steps = atoi(argv[++first]);
        } else {
            break;
        }
    }
    if (argc - first < 3 || steps < 1) {
        fprintf(stderr, "usage: xdnd-drop [--vanish] [--from X0 Y0 [--steps N]] [--hold] "
                        "[--leave] X Y FILE...\n");
        return 2;
    }
    gX = XOpenDisplay(nullptr);
    if (!gX) {
        fprintf(stderr, "xdnd-drop: no X display\n");
        return 1;
    }
    int x = atoi(argv[first]), y = atoi(argv[first + 1]);
    for (int i = first + 2; i < argc; i++)
        gUris += uri_for(argv[i]) + "\r\n";
    if (!from) {
        x0 = x;
        y0 = y;
        steps = 1;
    }

    Window root = DefaultRootWindow(gX);
    gSource = XCreateSimpleWindow(gX, root, -10, -10, 1, 1, 0, 0, 0);
    XWarpPointer(gX, None, root, 0, 0, 0, 0, x0, y0);
    XSync(gX, False);
    Atom uriList = atom("text/uri-list");
    XSetSelectionOwner(gX, atom("XdndSelection"), gSource, CurrentTime);

    // Along the path, each window that takes drops hears the drag enter,
    // where it is, and that it left.
    Window target = None;
    for (int i = 1; i <= steps; i++) {
        int px = x0 + (x - x0) * i / steps, py = y0 + (y - y0) * i / steps;
        long version = 0;
        Window under = target_at(px, py, &version);
        if (under != target) {
            if (target != None)
                send(target, "XdndLeave", 0, 0, 0, 0);
            target = under;
            if (target != None)
                send(target, "XdndEnter", std::min(version, 5L) << 24, (long)uriList, None, None);
        }
        if (target == None)
            continue;
        send(target, "XdndPosition", 0, ((long)px << 16) | (py & 0xffff), CurrentTime,
             (long)atom("XdndActionCopy"));
        int status = wait_for_status();
        if (status < 0) {
            fprintf(stderr, "xdnd-drop: no answer from the window\n");
            return 1;
        }
        if (status == 0 && i == steps) {
            send(target, "XdndLeave", 0, 0, 0, 0);
            fprintf(stderr, "xdnd-drop: the window refused the files\n");
            return 1;
        }
    }
    if (target == None) {
        fprintf(stderr, "xdnd-drop: no window takes drops at %d,%d\n", x, y);
        return 1;
    }
    if (hold) {
        printf("over\n");
        fflush(stdout);
        // Requests for the files are served while the drag waits.
        pollfd p[2] = {{0, POLLIN, 0}, {ConnectionNumber(gX), POLLIN, 0}};
        char line[64];
        bool released = false;
        while (!released) {
            while (XPending(gX)) {
                XEvent e;
                XNextEvent(gX, &e);
                if (e.type == SelectionRequest)
                    answer_request(e.xselectionrequest);
            }
            if (poll(p, 2, -1) < 0)
                return 1;
            if (p[0].revents)
                released = read(0, line, sizeof(line)) >= 0;
        }
    }
    if (leave) {
        send(target, "XdndLeave", 0, 0, 0, 0);
        XCloseDisplay(gX);
        return 0;
    }
    send(target, "XdndDrop", 0, CurrentTime, 0, 0);
    if (vanish) {
        XCloseDisplay(gX);
        return 0;
    }
    XEvent e;
    while (next_event(&e, 5000)) {
        if (e.type == SelectionRequest) {
            answer_request(e.xselectionrequest);
        } else if (e.type == ClientMessage && e.xclient.message_type == atom("XdndFinished")) {
            XCloseDisplay(gX);
            return 0;
        }
    }
    fprintf(stderr, "xdnd-drop: no answer from the window\n");
    return 1;
}
