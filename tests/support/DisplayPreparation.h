#pragma once

/** Under a bare X server (Xvfb, no window manager) the atoms that a window manager would
    create do not exist yet, and JUCE's window creation passes them to X unchecked. This
    creates them on a connection kept open for the life of the process, so the server does
    not reset and forget them. Does nothing without a display. */
void prepareDisplayForWindows();
