#pragma once

/** Waits until the X server has handled every request the framework sent so far. The
    framework hands window images to the server through shared memory and releases them
    without waiting; a window closed right after painting could otherwise free an image the
    server has not attached yet, which the server reports as a fatal error. */
void syncWithXServer();
