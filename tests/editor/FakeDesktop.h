#pragma once

#include <juce_core/juce_core.h>

/** Stand-ins for the desktop programs the window hands work to: a "zenity" that answers the
    native file chooser with a prepared path (or cancels), and an "xdg-open" that records
    what it was asked to open instead of starting a browser or a file manager. Both are
    put first on PATH for the rest of the test program, before any chooser is created. */
class FakeDesktop
{
public:
    static FakeDesktop& get();

    /** The path the next file chooser returns; an empty file makes it cancel. */
    void answerNextChooserWith (const juce::File& choice);

    /** The argument lines the fake chooser was started with, one per opening. */
    juce::StringArray chooserCalls() const;

    /** Everything opened so far, one address or path per line, in order. */
    juce::StringArray opened() const;

    /** Waits (running the message loop) until at least count things were opened. */
    bool waitUntilOpened (int count) const;

    /** Runs the message loop until the condition holds or a generous deadline passes. */
    template <typename Condition>
    static bool pumpUntil (Condition condition);

    ~FakeDesktop();

private:
    FakeDesktop();

    juce::File folder;
    juce::File choiceFile;
    juce::File chooserLog;
    juce::File openLog;
};

void pumpMessagesFor (int milliseconds);

template <typename Condition>
bool FakeDesktop::pumpUntil (Condition condition)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;

    while (!condition() && juce::Time::getMillisecondCounter() < deadline)
        pumpMessagesFor (10);

    return condition();
}
