#include "update/UpdateCheck.h"

#include "basics/NoThrow.h"
#include "engine/OwnedJob.h"
#include "engine/QuenlarAudioProcessor.h"
#include "update/UpdateCoordinator.h"
#include "version/SiteAddress.h"
#include "version/VersionCode.h"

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

/** What a processor keeps of the process's check: its share in the coordinator, which goes
    with the last share. */
struct UpdateCheckShare : public OwnedJob
{
    juce::SharedResourcePointer<UpdateCoordinator> coordinator;
};

} // namespace

void startUpdateCheck (QuenlarAudioProcessor& processor)
{
    startUpdateCheckAgainst (processor, productSiteAddress());
}

void startUpdateCheckAgainst (QuenlarAudioProcessor& processor, const juce::URL& siteAddress)
{
    if (! processor.areUpdateChecksOn() || ! processor.claimUpdateCheck())
        return;

    auto share = std::make_unique<UpdateCheckShare>();
    share->coordinator->check (processor, siteAddress.getChildURL ("version.txt"));
    processor.keepUpdateCheck (std::move (share));
}

juce::String fetchVersionText (const juce::URL& versionAddress, RequestCanceller* canceller)
{
    auto address = versionAddress;

    // Redirects are followed here rather than by the HTTP client, so that each one can be
    // checked: the request never leaves HTTPS once it has started on it. The client keeps
    // its default TLS certificate and host verification for every hop.
    for (int hop = 0; hop <= maxRedirects; ++hop)
    {
        // Made here rather than by the address, so that the canceller can reach it while it
        // connects.
        juce::WebInputStream stream (address, false);
        stream.withConnectionTimeout (connectionTimeoutMs).withNumRedirectsToFollow (0);

        const RequestCanceller::Attachment attachment (canceller, stream);

        if (! attachment.attached || ! stream.connect (nullptr) || stream.isError())
            return {};

        const auto statusCode = stream.getStatusCode();
        const auto headers = stream.getResponseHeaders();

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

        return readVersionText (stream);
    }

    return {};
}

void handleFetchedVersion (QuenlarAudioProcessor* processor, const juce::String& text)
{
    if (processor == nullptr)
        return;

    const auto own = parseVersion (QuenlarAudioProcessor::versionString);
    const auto fetched = parseVersion (text);
    const auto seen = parseVersion (processor->updateSeen());

    if (own < fetched)
    {
        processor->recordLatestVersion (text, seen < fetched);
    }
}
