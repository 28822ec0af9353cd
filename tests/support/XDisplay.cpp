/*
 * Wraps one Xlib connection to the server named by $DISPLAY for tests that look at a real screen:
 * root-window screenshots, pointer moves and counts of visible windows by title. The connection is
 * kept as an opaque pointer so the header needs no X11 includes, and D casts it back. Methods
 * other than Open use it unchecked, so callers check Open first.
 */
#include "support/XDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <functional>

namespace tsukimi::testing {
namespace {

Display* D(void* display)
{
    return static_cast<Display*>(display);
}

std::string TitleOf(Display* display, Window window)
{
    // Reads the UTF-8 _NET_WM_NAME title; a window without that property gives an empty string.
    // Xlib counts the 1024 length in 32-bit units.
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        title.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    return title;
}

// Windows come and go while they are looked at: an error about one that is
// gone is no reason to end the test program.
int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

XDisplay::XDisplay() : display_(XOpenDisplay(nullptr))
{
    // The handler is global to the process, so it stays in force for every connection once the
    // first XDisplay exists.
    XSetErrorHandler(IgnoreErrors);
}

XDisplay::~XDisplay()
{
    if (display_)
        XCloseDisplay(D(display_));
}

int XDisplay::Width() const
{
    return DisplayWidth(D(display_), DefaultScreen(D(display_)));
}

int XDisplay::Height() const
{
    return DisplayHeight(D(display_), DefaultScreen(D(display_)));
}

std::vector<uint32_t> XDisplay::Screenshot()
{
    Display* display = D(display_);
    const int w = Width(), h = Height();
    std::vector<uint32_t> out(static_cast<size_t>(w) * h, 0);
    XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(w),
                              static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!image)
        return {};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out[static_cast<size_t>(y) * w + x] = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
    XDestroyImage(image);
    return out;
}

void XDisplay::MovePointer(int x, int y)
{
    Display* display = D(display_);
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
    // XSync makes the server apply the move before returning, so a screenshot taken next sees it.
    XSync(display, False);
}

int XDisplay::WindowsTitled(const std::string& title)
{
    Display* display = D(display_);
    int found = 0;
    // Depth-first walk of the whole tree from the root, counting viewable windows titled exactly
    // `title`, children of other windows included.
    std::function<void(Window)> visit = [&](Window window) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
            TitleOf(display, window) == title)
            ++found;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i)
                visit(children[i]);
            if (children)
                XFree(children);
        }
    };
    visit(DefaultRootWindow(display));
    return found;
}

bool XDisplay::HasWindowManager()
{
    Display* display = D(display_);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A root _NET_SUPPORTING_WM_CHECK property holding exactly one window is how an EWMH window
    // manager announces itself.
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data) == Success &&
                       count == 1;
    if (data)
        XFree(data);
    return found;
}

} // namespace tsukimi::testing
