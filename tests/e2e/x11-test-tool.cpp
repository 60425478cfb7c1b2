// Small X11 requests the window tests need and xdotool lacks.
//   x11-test-tool close <window id>   asks a top-level window to close, as its frame's close box
//                                     does (a WM_DELETE_WINDOW message)
//   x11-test-tool tray-ready          succeeds when a notification area owns the system tray
//   x11-test-tool find <title>        prints the ids of the viewable windows whose _NET_WM_NAME is
//                                     exactly <title> (UTF-8); fails when there is none
//   x11-test-tool title <window id>   prints the window's _NET_WM_NAME
// Titles are read from _NET_WM_NAME, which always holds UTF-8. xdotool reads the legacy WM_NAME,
// whose encoding follows the locale of the program that set it: under the C locale Qt stores UTF-8
// bytes there declared as Latin-1, so a search by a title with an accent would depend on the
// locale the tests run in.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

int CloseWindow(Display* display, const char* id) {
    const Window window = std::strtoul(id, nullptr, 0);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    if (XSendEvent(display, window, False, NoEventMask, &event) == 0) {
        std::fprintf(stderr, "cannot send to window %s\n", id);
        return 1;
    }
    XSync(display, False);
    return 0;
}

int TrayReady(Display* display) {
    const Atom tray = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
    return XGetSelectionOwner(display, tray) != None ? 0 : 1;
}

// The window's _NET_WM_NAME, or nothing when it has none (or vanished meanwhile).
std::optional<std::string> NetWmName(Display* display, Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(
        display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 4096, False,
        XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &remaining, &data);
    std::optional<std::string> name;
    if (status == Success && data != nullptr && format == 8) {
        name.emplace(reinterpret_cast<const char*>(data), count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return name;
}

bool Viewable(Display* display, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

// Every window below `parent`, depth first (a window manager puts the clients in frames).
void CollectWindows(Display* display, Window parent, std::vector<Window>& windows) {
    Window root = None;
    Window grandparent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, parent, &root, &grandparent, &children, &count) == 0) {
        return;
    }
    for (unsigned int i = 0; i < count; ++i) {
        windows.push_back(children[i]);
        CollectWindows(display, children[i], windows);
    }
    if (children != nullptr) {
        XFree(children);
    }
}

// Windows may vanish while the tree is walked: their errors are not fatal here.
int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

int FindWindows(Display* display, const std::string& title) {
    XSetErrorHandler(IgnoreErrors);
    std::vector<Window> windows;
    CollectWindows(display, DefaultRootWindow(display), windows);
    int found = 0;
    for (const Window window : windows) {
        if (NetWmName(display, window) == title && Viewable(display, window)) {
            std::printf("%lu\n", window);
            ++found;
        }
    }
    return found > 0 ? 0 : 1;
}

int PrintTitle(Display* display, const char* id) {
    XSetErrorHandler(IgnoreErrors);
    const auto name = NetWmName(display, std::strtoul(id, nullptr, 0));
    if (!name) {
        std::fprintf(stderr, "window %s has no _NET_WM_NAME\n", id);
        return 1;
    }
    std::printf("%s\n", name->c_str());
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    if (!display) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "close") == 0) {
        return CloseWindow(display.get(), argv[2]);
    }
    if (argc == 2 && std::strcmp(argv[1], "tray-ready") == 0) {
        return TrayReady(display.get());
    }
    if (argc == 3 && std::strcmp(argv[1], "find") == 0) {
        return FindWindows(display.get(), argv[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], "title") == 0) {
        return PrintTitle(display.get(), argv[2]);
    }
    std::fprintf(stderr, "usage: %s close <window id> | tray-ready | find <title> | title <id>\n",
                 argv[0]);
    return 2;
}
