/*
 * Opens one extra X connection for the process, interns the window-manager atoms on it, and waits
 * for the server, so these atoms exist before any window is made.
 */
#include "support/DisplayPreparation.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <initializer_list>

void prepareDisplayForWindows()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return;

    // Static, so the connection is opened only on the first call and stays open for the rest of
    // the process.
    static Display* const keeper = XOpenDisplay (nullptr);

    if (keeper == nullptr)
        return;

    for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                              "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
                              "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        XInternAtom (keeper, name, False);

    // Waits until the server has handled every interning request.
    XSync (keeper, False);
}
