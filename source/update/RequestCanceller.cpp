/*
 * Guards the pointer to the request in flight with one lock. cancel sets the flag and stops the
 * current request. attach refuses any request once the flag is set, and detach clears the pointer.
 * The lock stops detach from clearing the pointer while cancel is using it.
 */
#include "update/RequestCanceller.h"

void RequestCanceller::cancel()
{
    const juce::ScopedLock scope (lock);
    cancelled = true;

    if (current != nullptr)
        current->cancel();
}

bool RequestCanceller::isCancelled() const
{
    const juce::ScopedLock scope (lock);
    return cancelled;
}

bool RequestCanceller::attach (juce::WebInputStream& request)
{
    const juce::ScopedLock scope (lock);

    if (cancelled)
        return false;

    current = &request;
    return true;
}

void RequestCanceller::detach()
{
    const juce::ScopedLock scope (lock);
    current = nullptr;
}

// A null canceller counts as attached, with no owner. The owner is kept only when attach
// succeeded, so the destructor detaches only what this object attached.
RequestCanceller::Attachment::Attachment (RequestCanceller* canceller, juce::WebInputStream& request)
    : attached (canceller == nullptr || canceller->attach (request))
    , owner (attached ? canceller : nullptr)
{
}

RequestCanceller::Attachment::~Attachment()
{
    if (owner != nullptr)
        owner->detach();
}
