#pragma once

#include <juce_core/juce_core.h>

/** The product web site's host name, fixed when the plug-in is built. */
juce::String productSiteHost();

/** An address on the product web site, always over HTTPS; an empty path is the root page. */
juce::URL productSiteAddress (const juce::String& path = {});

/** Opens an address in the user's default browser; whether that worked is not reported. */
void openInBrowser (const juce::URL& address);
