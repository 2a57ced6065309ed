/*
 * Builds HTTPS addresses on the host fixed at build time by QUENLAR_SITE_HOST, and opens addresses
 * through the desktop opener, discarding whether that worked.
 */
#include "version/SiteAddress.h"

#include "basics/DesktopOpener.h"

#ifndef QUENLAR_SITE_HOST
#error "QUENLAR_SITE_HOST must name the product web site's host"
#endif

juce::String productSiteHost()
{
    return QUENLAR_SITE_HOST;
}

juce::URL productSiteAddress (const juce::String& path)
{
    return juce::URL ("https://" + productSiteHost() + path);
}

void openInBrowser (const juce::URL& address)
{
    [[maybe_unused]] const auto launched = openWithDesktop (address.toString (true));
}
