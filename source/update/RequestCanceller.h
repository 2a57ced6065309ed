#pragma once

#include <juce_core/juce_core.h>

/** Lets one thread cancel the web requests another thread is making: cancel() ends the
    request in flight, if any, and refuses every later one. The requesting thread attaches
    each request while it runs. */
class RequestCanceller
{
public:
    RequestCanceller() = default;

    /** Any thread. Returns once the request in flight (if any) has been told to stop; the
        requesting thread then finds its connect or read failing within about a second. */
    void cancel();

    bool isCancelled() const;

    /** Attaches a request for the lifetime of the object; `attached` is false (and nothing is
        attached) once the canceller has been cancelled, and the request must not be made. */
    class Attachment
    {
    public:
        Attachment (RequestCanceller* canceller, juce::WebInputStream& request);
        ~Attachment();

        const bool attached;

    private:
        RequestCanceller* owner;

        JUCE_DECLARE_NON_COPYABLE (Attachment)
    };

private:
    bool attach (juce::WebInputStream& request);
    void detach();

    mutable juce::CriticalSection lock;
    juce::WebInputStream* current = nullptr;
    bool cancelled = false;

    JUCE_DECLARE_NON_COPYABLE (RequestCanceller)
};
