/*
 * Finds this process's children that have exited but were never reaped, by reading each numeric
 * /proc entry's stat file, and repeats that scan every 20 ms until none remain or the deadline
 * passes.
 */
#include "ZombieChildren.h"

#include <unistd.h>

namespace
{
juce::StringArray zombieChildren()
{
    const auto self = juce::String ((int) getpid());
    juce::StringArray zombies;

    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto pid = entry.getFile().getFileName();

        // Only numeric directory names are processes; entries such as "self" are skipped.
        if (! pid.containsOnly ("0123456789"))
            continue;

        // "pid (name) state ppid ...": the name may hold spaces and parentheses, so the
        // fields are read after its last closing parenthesis.
        const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", {});

        // After the name come the state, then the parent's id, so both must match.
        if (fields.size() >= 2 && fields[0] == "Z" && fields[1] == self)
            zombies.add (pid);
    }

    return zombies;
}
} // namespace

juce::StringArray zombieChildrenAfter (int deadlineMs)
{
    const auto giveUp = juce::Time::getMillisecondCounter() + (juce::uint32) deadlineMs;
    auto zombies = zombieChildren();

    // A deadline of 0 gives exactly one scan.
    while (! zombies.isEmpty() && juce::Time::getMillisecondCounter() < giveUp)
    {
        juce::Thread::sleep (20);
        zombies = zombieChildren();
    }

    return zombies;
}
