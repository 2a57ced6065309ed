#pragma once

#include <cstdint>

/** What an export reports while it runs, on the thread that runs it, and how it is asked to
    stop. The defaults report nowhere and never stop. */
class ExportObserver
{
public:
    virtual ~ExportObserver() = default;

    /** The export will write this many files of this many frames each. */
    virtual void exportStarted (int files, int64_t framesPerFile) { (void) files; (void) framesPerFile; }

    /** Frames [0, frames) of the file being written are written. */
    virtual void framesWritten (int64_t frames) { (void) frames; }

    /** A file is finished, written or not; `finished` counts the files finished so far. It
        is reported before the next file begins. */
    virtual void fileFinished (int finished) { (void) finished; }

    /** Asked between blocks: true ends the export after removing the unfinished file. */
    virtual bool shouldStop() { return false; }
};
