#include "update/UpdateCheck.h"

#include "engine/QuenlarAudioProcessor.h"
#include "update/SiteAddress.h"
#include "update/VersionCode.h"

namespace
{
constexpr int connectionTimeoutMs = 4000;
constexpr int maxRedirects = 5;
constexpr int maxVersionLength = 16;

// Enough for any sensible version text with surrounding white space and a byte-order mark;
// anything longer is not a version text and is dropped unread.
constexpr int maxResponseBytes = 1024;

void fetchLatestVersion (juce::WeakReference<QuenlarAudioProcessor> processor, const juce::URL& versionAddress)
{
    const auto text = fetchVersionText (versionAddress);

    if (text.isEmpty())
        return;

    juce::MessageManager::callAsync ([processor, text]
                                     { handleFetchedVersion (processor.get(), text); });
}
} // namespace

void startUpdateCheck (QuenlarAudioProcessor& processor)
{
    startUpdateCheckAgainst (processor, productSiteAddress());
}

void startUpdateCheckAgainst (QuenlarAudioProcessor& processor, const juce::URL& siteAddress)
{
    if (processor.updateCheckStarted.exchange (true))
        return;

    // The thread holds only a weak reference: a processor closed while the request runs is
    // simply not told the result.
    juce::WeakReference<QuenlarAudioProcessor> weakProcessor (&processor);
    const auto versionAddress = siteAddress.getChildURL ("version.txt");

    [[maybe_unused]] const auto launched = juce::Thread::launch (juce::Thread::Priority::normal,
                                                                 [weakProcessor, versionAddress]
                                                                 { fetchLatestVersion (weakProcessor, versionAddress); });
}

juce::String fetchVersionText (const juce::URL& versionAddress)
{
    int statusCode = 0;
    const auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                             .withConnectionTimeoutMs (connectionTimeoutMs)
                             .withNumRedirectsToFollow (maxRedirects)
                             .withStatusCode (&statusCode);

    const auto stream = versionAddress.createInputStream (options);

    if (stream == nullptr)
        return {};

    // An error page is not a version, whatever its body says.
    if (statusCode < 200 || statusCode > 299)
        return {};

    juce::HeapBlock<char> buffer ((size_t) maxResponseBytes + 1);
    int received = 0;

    while (received <= maxResponseBytes)
    {
        const auto count = stream->read (buffer + received, maxResponseBytes + 1 - received);

        if (count <= 0)
            break;

        received += count;
    }

    if (received > maxResponseBytes)
        return {};

    const auto text = juce::String::createStringFromData (buffer, received).trim();

    if (text.isEmpty() || text.length() > maxVersionLength)
        return {};

    return text;
}

void handleFetchedVersion (QuenlarAudioProcessor* processor, const juce::String& text)
{
    if (processor == nullptr)
        return;

    const auto own = parseVersion (QuenlarAudioProcessor::versionString);
    const auto fetched = parseVersion (text);
    const auto seen = parseVersion (processor->updateSeen);

    if (own < fetched)
    {
        processor->latestVersion = text;
        processor->updateAvailable.store (seen < fetched);
    }
}
