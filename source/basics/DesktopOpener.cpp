#include "basics/DesktopOpener.h"

#if JUCE_LINUX || JUCE_BSD
#include <cerrno>
#include <climits>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr const char* desktopOpener = "xdg-open";

/** The highest descriptor number this process may hold, read before forking because
    getrlimit is not async-signal-safe. */
int highestDescriptorLimit()
{
    rlimit limit{};

    if (getrlimit (RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > (rlim_t) INT_MAX)
        return 65536;

    return (int) limit.rlim_cur;
}

/** The opener inherits nothing but the standard streams: a host's audio device, its sockets
    and our own files must not stay open in a file manager or browser that outlives us. */
void closeInheritedDescriptors (int descriptorLimit)
{
    if (close_range (3, ~0U, 0) == 0)
        return;

    for (int descriptor = 3; descriptor < descriptorLimit; ++descriptor)
        close (descriptor);
}

/** Starts the opener as a grandchild: the child in between exits at once and is collected
    here, so the opener belongs to init, which collects it whenever it ends. Waiting for the
    opener itself would need a thread that might outlive the plug-in, since an opener may
    run as long as the browser it started. */
bool startDetached (const char* program, const char* argument)
{
    // Built before forking: between fork and exec only async-signal-safe calls are made.
    char* const arguments[] = {const_cast<char*> (program), const_cast<char*> (argument), nullptr};
    const auto descriptorLimit = highestDescriptorLimit();

    const auto child = fork();

    if (child < 0)
        return false;

    if (child == 0)
    {
        const auto grandchild = fork();

        if (grandchild == 0)
        {
            // The signals the calling thread blocks are no business of the opener's.
            sigset_t none;
            sigemptyset (&none);
            sigprocmask (SIG_SETMASK, &none, nullptr);
            closeInheritedDescriptors (descriptorLimit);

            execvp (program, arguments);
            _exit (127);
        }

        _exit (grandchild > 0 ? 0 : 1);
    }

    int status = 0;
    pid_t waited = 0;

    do
        waited = waitpid (child, &status, 0);
    while (waited < 0 && errno == EINTR);

    // A host that ignores SIGCHLD has the child collected for it; the opener still started.
    if (waited < 0)
        return errno == ECHILD;

    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
} // namespace

bool openWithDesktop (const juce::String& target)
{
    if (target.isEmpty())
        return false;

    return startDetached (desktopOpener, target.toRawUTF8());
}
#else
bool openWithDesktop (const juce::String& target)
{
    if (target.isEmpty())
        return false;

    // Windows and macOS hand the target to the system as a single value; no shell is involved.
    return juce::Process::openDocument (target, {});
}
#endif
