#pragma once

#include "update/RequestCanceller.h"

#include <juce_core/juce_core.h>

class QuenlarAudioProcessor;

/** Starts the once-per-processor check for a newer published version, unless the listener
    turned update checks off: the first call for a processor joins the process's one check
    (UpdateCoordinator), which reads "/version.txt" from the product web site at most once a
    day, later calls do nothing. The result reaches the processor on the message thread,
    and only if the processor still exists. Message thread. */
void startUpdateCheck (QuenlarAudioProcessor& processor);

/** The same check against another site address (tests run a local server). */
void startUpdateCheckAgainst (QuenlarAudioProcessor& processor, const juce::URL& siteAddress);

/** Reads the published version text from an address: the trimmed response when the request
    succeeded with a 2xx status and the text is 1 to 16 characters long, else empty. Up to
    five redirects are followed, none of them away from HTTPS. At most a small fixed number
    of bytes is read, so a hostile or broken server cannot make it hold more. Blocks; never
    call it on the message thread. A canceller, when given, can end it from another thread
    (giving empty). */
juce::String fetchVersionText (const juce::URL& versionAddress, RequestCanceller* canceller = nullptr);

/** Compares a fetched version text with the plug-in's own and the dismissed one, and
    records a newer version in the processor. Message thread; a null processor (one
    destroyed while the request ran) is ignored. */
void handleFetchedVersion (QuenlarAudioProcessor* processor, const juce::String& text);
