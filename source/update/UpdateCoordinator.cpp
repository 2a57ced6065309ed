#include "update/UpdateCoordinator.h"

#include "basics/NoThrow.h"
#include "engine/QuenlarAudioProcessor.h"
#include "update/UpdateCheck.h"

UpdateCoordinator::UpdateCoordinator()
    : juce::Thread ("QNL Update Check")
{
    // Made here, on the message thread, so the request's thread only ever copies it.
    self = this;
}

UpdateCoordinator::~UpdateCoordinator()
{
    // The request notices the cancel within one wait of the HTTP client (under a second),
    // so this join is bounded; the framework's stopThread would kill a thread it gave up on.
    canceller.cancel();
    signalThreadShouldExit();
    [[maybe_unused]] const auto ended = waitForThreadToExit (-1);
    masterReference.clear();
}

void UpdateCoordinator::check (QuenlarAudioProcessor& processor, const juce::URL& addressToRead)
{
    if (answered)
    {
        handleFetchedVersion (&processor, answer);
        return;
    }

    waiting.add (&processor);

    if (requestsStarted > 0)
        return;

    processor.reloadUpdateCheck();
    const auto now = juce::Time::getCurrentTime();
    const auto since = (now - processor.getLastUpdateCheck()).inMilliseconds();

    // Within a day of the last check (the clock set back counts as within), the version found
    // then is the answer.
    if (since >= 0 && since < checkIntervalMs)
    {
        deliver (processor.getLastPublishedVersion());
        return;
    }

    // Copied into a new address and moved: the framework's copy assignment of an address
    // without post data copies from a null buffer.
    versionAddress = juce::URL (addressToRead);

    if (! startThread())
        return;

    ++requestsStarted;

    // Counted when asked, not when answered: a site that does not answer is not asked again
    // within the day either.
    processor.noteUpdateCheck (now);
    processor.savePreferences();
}

void UpdateCoordinator::run()
{
    // A check that cannot finish (out of memory included) simply finds nothing.
    [[maybe_unused]] const auto finished = runWithoutThrowing ([this]
                                                               {
        const auto text = fetchVersionText (versionAddress, &canceller);

        if (threadShouldExit())
            return;

        // Only a weak reference travels: a coordinator gone before the message is delivered
        // (its last instance closed) is simply not told.
        juce::MessageManager::callAsync ([weakSelf = self, text]
                                         {
                                             if (auto* coordinator = weakSelf.get())
                                                 coordinator->deliver (text); }); });
}

void UpdateCoordinator::deliver (const juce::String& text)
{
    answered = true;
    answer = text;
    auto recorded = text.isEmpty();

    for (const auto& processor : waiting)
    {
        if (auto* alive = processor.get())
        {
            if (! recorded && alive->getLastPublishedVersion() != text)
            {
                alive->notePublishedVersion (text);
                alive->savePreferences();
            }

            recorded = true;
            handleFetchedVersion (alive, text);
        }
    }

    waiting.clear();
}
