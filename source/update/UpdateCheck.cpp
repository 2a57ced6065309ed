#include "update/UpdateCheck.h"

#include "engine/QuenlarAudioProcessor.h"
#include "update/SiteAddress.h"
#include "update/VersionCode.h"

#include <optional>

namespace
{
constexpr int connectionTimeoutMs = 4000;
constexpr int maxRedirects = 5;
constexpr int maxVersionLength = 16;

// Enough for any sensible version text with surrounding white space and a byte-order mark;
// anything longer is not a version text and is dropped unread.
constexpr int maxResponseBytes = 1024;

/** The response as text, or empty when it is longer than the read limit: a longer answer is
    not a version text, and is left unread. */
juce::String readVersionText (juce::InputStream& stream)
{
    juce::HeapBlock<char> buffer ((size_t) maxResponseBytes + 1);
    int received = 0;

    while (received <= maxResponseBytes)
    {
        const auto count = stream.read (buffer + received, maxResponseBytes + 1 - received);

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

/** Where a redirect leads, if it may be followed: an absolute or root-relative address on
    HTTPS, or on the scheme of the address it came from (plain HTTP only ever starts from
    a test's local server). */
std::optional<juce::URL> redirectTarget (const juce::URL& from, const juce::String& location)
{
    const auto trimmed = location.trim();
    juce::String target;

    if (trimmed.startsWith ("//"))
        target = from.getScheme() + ":" + trimmed;
    else if (trimmed.startsWithChar ('/'))
        target = from.getScheme() + "://" + from.getDomain() + (from.getPort() > 0 ? ":" + juce::String (from.getPort()) : juce::String()) + trimmed;
    else if (trimmed.contains ("://"))
        target = trimmed;
    else
        return std::nullopt;

    const juce::URL next (target);
    const auto scheme = next.getScheme();

    if (next.getDomain().isEmpty() || (scheme != "https" && scheme != from.getScheme()))
        return std::nullopt;

    return next;
}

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
    auto address = versionAddress;

    // Redirects are followed here rather than by the HTTP client, so that each one can be
    // checked: the request never leaves HTTPS once it has started on it. The client keeps
    // its default TLS certificate and host verification for every hop.
    for (int hop = 0; hop <= maxRedirects; ++hop)
    {
        int statusCode = 0;
        juce::StringPairArray headers;
        const auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                 .withConnectionTimeoutMs (connectionTimeoutMs)
                                 .withNumRedirectsToFollow (0)
                                 .withStatusCode (&statusCode)
                                 .withResponseHeaders (&headers);

        const auto stream = address.createInputStream (options);

        if (stream == nullptr)
            return {};

        if (statusCode >= 300 && statusCode <= 399)
        {
            auto next = redirectTarget (address, headers.getValue ("Location", {}));

            if (!next.has_value())
                return {};

            // Moved, not copied: the framework's copy of an address without post data
            // copies from a null buffer.
            address = std::move (*next);
            continue;
        }

        // An error page is not a version, whatever its body says.
        if (statusCode < 200 || statusCode > 299)
            return {};

        return readVersionText (*stream);
    }

    return {};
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
