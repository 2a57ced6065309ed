/*
 * Tests the update check against LocalHttpServer and TlsTestServer. It covers the notice rules
 * through handleFetchedVersion, and fetchVersionText's handling of bodies, status codes, size
 * limits, redirects and certificates. It also covers startUpdateCheckAgainst's threading,
 * cancellation and once-a-day limit across processor instances. Asynchronous results are awaited
 * by pumping the message loop with pumpUntil, and the servers' counters show how many requests the
 * client made and how much it read.
 */
#include "LocalHttpServer.h"
#include "TlsTestServer.h"
#include "support/AudioFixtures.h"
#include "support/ComponentTesting.h"
#include "support/ProcessorTestAccess.h"
#include "support/TestEnvironment.h"
#include "version/SiteAddress.h"
#include "update/UpdateCheck.h"

#include <gtest/gtest.h>

namespace
{
juce::URL versionAddressOf (const LocalHttpServer& server)
{
    return server.baseAddress().getChildURL ("version.txt");
}

/** Runs the message loop until the condition holds or a generous deadline passes. */
template <typename Condition>
bool pumpUntil (Condition condition)
{
    // Pumps 10 ms at a time for up to 10 seconds, then checks once more so a condition that turns
    // true on the last pump still counts.
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;

    while (!condition() && juce::Time::getMillisecondCounter() < deadline)
        pumpMessages (10);

    return condition();
}
} // namespace

// From the cases, a version of 1.0.6 or below, or text that is no version, leaves latestVersion
// empty. A newer one is stored, and the notice is due unless the dismissed version is at least as
// new: "2.0" after seen "9.0" is stored but not due.
TEST (UpdateNotice, FollowsThePublishedAndTheDismissedVersion)
{
    const struct
    {
        const char* published;
        const char* seen;
        const char* latest;
        bool noticeDue;
    } cases[] = {
        {"1.0.7", "", "1.0.7", true},
        {"1.0.7", "1.0.7", "1.0.7", false},
        {"1.0.8", "1.0.7", "1.0.8", true},
        {"1.1", "", "1.1", true},
        {"2.0", "9.0", "2.0", false},
        {"1.0.6", "", "", false},
        {"1.0.5", "", "", false},
        {"not a version", "", "", false},
    };

    for (const auto& c : cases)
    {
        // A fresh processor for each case keeps one case's stored version from affecting the next.
        auto processor = makePreparedProcessor();
        ProcessorTestAccess::setUpdateSeen (*processor, c.seen);
        handleFetchedVersion (processor.get(), c.published);

        EXPECT_EQ (processor->latestVersion(), juce::String (c.latest)) << c.published << " seen " << c.seen;
        EXPECT_EQ (processor->updateAvailable(), c.noticeDue) << c.published << " seen " << c.seen;
    }
}

TEST (UpdateNotice, OlderResultLeavesAKnownUpdateAlone)
{
    auto processor = makePreparedProcessor();
    handleFetchedVersion (processor.get(), "1.0.9");
    // An older result arriving after 1.0.9 must not lower the stored version or clear the notice.
    handleFetchedVersion (processor.get(), "1.0.2");

    EXPECT_EQ (processor->latestVersion(), "1.0.9");
    EXPECT_TRUE (processor->updateAvailable());
    // A null processor must be accepted without effect.
    handleFetchedVersion (nullptr, "1.0.9");
}

TEST (UpdateCheck, ProductionAddressesUseHttpsOnTheConfiguredHost)
{
    EXPECT_TRUE (productSiteHost().isNotEmpty());
    EXPECT_EQ (productSiteAddress().toString (false), "https://" + productSiteHost());
    EXPECT_EQ (productSiteAddress ("/version.txt").toString (false), "https://" + productSiteHost() + "/version.txt");
    EXPECT_EQ (productSiteAddress ("/download.html").getScheme(), "https");
}

TEST (UpdateCheck, ReadsTheTrimmedVersionText)
{
    // The leading spaces and the trailing CRLF are trimmed away.
    const LocalHttpServer server (LocalHttpServer::Reply::text (200, "  1.0.7\r\n"));
    EXPECT_EQ (fetchVersionText (versionAddressOf (server)), "1.0.7");
    // The client asks with HTTP/1.1 even though the server answers with HTTP/1.0.
    EXPECT_EQ (server.firstRequestLine(), "GET /version.txt HTTP/1.1");
}

TEST (UpdateCheck, IgnoresUnusableResponses)
{
    const struct
    {
        LocalHttpServer::Reply reply;
        // The cases cover a 17-character body, bodies of only or no text, error statuses, and a
        // 1025-byte filler, which the label calls one byte over the read limit.
        const char* why;
    } cases[] = {
        {LocalHttpServer::Reply::text (200, "1.0.7.0000000000x"), "17 characters"},
        {LocalHttpServer::Reply::text (200, " \n\t "), "only white space"},
        {LocalHttpServer::Reply::text (200, ""), "empty"},
        {LocalHttpServer::Reply::text (404, "2.0.0"), "an error page"},
        {LocalHttpServer::Reply::text (500, "2.0.0"), "a server error"},
        {LocalHttpServer::Reply::filler (1025), "one byte over the read limit"},
    };

    for (const auto& c : cases)
    {
        const LocalHttpServer server (c.reply);
        EXPECT_EQ (fetchVersionText (versionAddressOf (server)), juce::String()) << c.why;
        // One request each shows an unusable answer is not retried.
        EXPECT_EQ (server.numRequests(), 1) << c.why;
    }
}

TEST (UpdateCheck, StopsReadingAnOversizedResponse)
{
    // A 256 MiB body; bodyBytesSent staying below it shows the client stopped reading instead of
    // draining the body.
    constexpr int64_t hugeBody = 256LL * 1024 * 1024;
    const LocalHttpServer server (LocalHttpServer::Reply::filler (hugeBody));

    EXPECT_EQ (fetchVersionText (versionAddressOf (server)), juce::String());
    EXPECT_LT (server.bodyBytesSent(), hugeBody);
}

TEST (UpdateCheck, FollowsARedirect)
{
    const LocalHttpServer target (LocalHttpServer::Reply::text (200, "1.2.0"));
    // An absolute redirect to a second server on another port.
    const LocalHttpServer redirect (LocalHttpServer::Reply::redirectTo (versionAddressOf (target).toString (false)));

    EXPECT_EQ (fetchVersionText (versionAddressOf (redirect)), "1.2.0");
    EXPECT_EQ (target.numRequests(), 1);
}

TEST (UpdateCheck, NoServerGivesNothing)
{
    // Nothing listens on this port, so the connection is refused.
    const juce::URL nowhere ("http://127.0.0.1:" + juce::String (LocalHttpServer::unusedPort()) + "/version.txt");
    EXPECT_EQ (fetchVersionText (nowhere), juce::String());
}

TEST (UpdateCheck, RunsOncePerProcessorAndReportsOnTheMessageThread)
{
    const TemporaryHome home; // fresh preferences: no check made earlier today
    const LocalHttpServer server (LocalHttpServer::Reply::text (200, "1.0.7\n"));
    auto processor = makePreparedProcessor();

    startUpdateCheckAgainst (*processor, server.baseAddress());
    // The second start must be ignored; the extra 200 ms of pumping below gives a duplicate
    // request time to show.
    startUpdateCheckAgainst (*processor, server.baseAddress());

    ASSERT_TRUE (pumpUntil ([&]
                            { return processor->latestVersion().isNotEmpty(); }));
    EXPECT_EQ (processor->latestVersion(), "1.0.7");
    EXPECT_TRUE (processor->updateAvailable());
    EXPECT_TRUE (processor->updateCheckStarted());

    pumpMessages (200);
    EXPECT_EQ (server.numRequests(), 1);
}

TEST (UpdateCheck, ResultForAClosedProcessorIsDropped)
{
    const TemporaryHome home; // fresh preferences: no check made earlier today
    const LocalHttpServer server (LocalHttpServer::Reply::text (200, "1.0.7"));

    auto processor = makePreparedProcessor();
    startUpdateCheckAgainst (*processor, server.baseAddress());

    // The reply is sent but its message not delivered: nothing pumps the loop meanwhile.
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;

    // The thread sleeps instead of pumping, so the posted result stays queued while the processor
    // is destroyed.
    while (server.bodyBytesSent() == 0 && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (5);

    // Stops the test here if the reply never went out, since the rest would prove nothing.
    ASSERT_GT (server.bodyBytesSent(), 0);

    // Closing waits for the check's thread, which has posted its result by then; the message
    // must touch nothing of the closed processor. A second processor shows that the message
    // loop keeps running cleanly.
    processor.reset();
    auto other = makePreparedProcessor();
    pumpMessages (200);
    // The dropped message did not reach the other processor either.
    EXPECT_TRUE (other->latestVersion().isEmpty());
}

TEST (UpdateCheck, ClosingTheProcessorCancelsAStalledRequestAndEndsItsThread)
{
    const TemporaryHome home; // fresh preferences: no check made earlier today
    // The server would keep the request open for a minute, sending header lines fast enough
    // that the client's own low-speed timeout never fires.
    const LocalHttpServer server (LocalHttpServer::Reply::stalling (60));

    auto processor = makePreparedProcessor();
    startUpdateCheckAgainst (*processor, server.baseAddress());
    ASSERT_TRUE (pumpUntil ([&]
                            { return server.numRequests() == 1; }));
    // A 200 ms wait with no abandonment shows the client is still waiting when the processor
    // closes.
    juce::Thread::sleep (200);
    EXPECT_EQ (server.abandonedRequests(), 0) << "the request is still waiting";

    // Times only the processor's destruction, which must cancel the request, not wait for the
    // 60-second stall.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    processor.reset();
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;

    // Cancelled, not waited out: a generous bound far below the stall.
    EXPECT_LT (seconds, 15.0);
    // The server sees the client close the stalled connection.
    EXPECT_TRUE (pumpUntil ([&]
                            { return server.abandonedRequests() == 1; }));
}

TEST (UpdateCheck, UnreachableSiteChangesNothing)
{
    const TemporaryHome home; // fresh preferences: no check made earlier today
    auto processor = makePreparedProcessor();
    startUpdateCheckAgainst (*processor, juce::URL ("http://127.0.0.1:" + juce::String (LocalHttpServer::unusedPort())));

    // 300 ms of pumping gives the failed attempt time to end and report.
    pumpMessages (300);
    EXPECT_TRUE (processor->updateCheckStarted());
    EXPECT_TRUE (processor->latestVersion().isEmpty());
    EXPECT_FALSE (processor->updateAvailable());
}

TEST (UpdateCheck, FollowsARootRelativeRedirectOnTheSameServer)
{
    // The fallback redirects every path except /current/version.txt, which answers "1.3".
    const LocalHttpServer server (LocalHttpServer::Reply::redirectTo ("/current/version.txt"),
                                  {{"/current/version.txt", LocalHttpServer::Reply::text (200, "1.3")}});

    EXPECT_EQ (fetchVersionText (versionAddressOf (server)), "1.3");
    // Paths come in request order, showing the redirect was resolved against the same server.
    EXPECT_EQ (server.requestedPaths(), juce::StringArray ({"/version.txt", "/current/version.txt"}));
}

TEST (UpdateCheck, RedirectsEndAfterFiveHops)
{
    // Hop n redirects to hop n + 1; the sixth redirect is not followed.
    std::map<juce::String, LocalHttpServer::Reply> hops;

    // Builds /hop2 → /hop3 up to /hop6 → /hop7; /version.txt reaches /hop2 through the fallback.
    for (int hop = 2; hop <= 6; ++hop)
        hops["/hop" + juce::String (hop)] = LocalHttpServer::Reply::redirectTo ("/hop" + juce::String (hop + 1));

    // /hop6 now answers, so /version.txt → /hop2 → /hop3 → /hop4 → /hop5 → /hop6 takes exactly
    // five redirects.
    hops["/hop6"] = LocalHttpServer::Reply::text (200, "1.0.9");
    const LocalHttpServer fiveHops (LocalHttpServer::Reply::redirectTo ("/hop2"), hops);
    EXPECT_EQ (fetchVersionText (versionAddressOf (fiveHops)), "1.0.9") << "five redirects are followed";

    hops["/hop6"] = LocalHttpServer::Reply::redirectTo ("/hop7");
    hops["/hop7"] = LocalHttpServer::Reply::text (200, "1.0.9");
    const LocalHttpServer sixHops (LocalHttpServer::Reply::redirectTo ("/hop2"), hops);
    EXPECT_EQ (fetchVersionText (versionAddressOf (sixHops)), juce::String());
    // Six requests: /version.txt and /hop2 through /hop6; the redirect to /hop7 is never
    // requested.
    EXPECT_EQ (sixHops.numRequests(), 6);
}

TEST (UpdateCheck, RefusesRedirectsThatLeaveTheScheme)
{
    const LocalHttpServer target (LocalHttpServer::Reply::text (200, "1.2.0"));
    const auto port = juce::String (target.baseAddress().getPort());

    // An ftp URL, a file URL, a relative path without a leading slash and an empty Location must
    // each end the fetch.
    for (const auto& location : juce::StringArray {"ftp://127.0.0.1:" + port + "/version.txt", "file:///etc/hostname", "version.txt", ""})
    {
        const LocalHttpServer redirect (LocalHttpServer::Reply::redirectTo (location));
        EXPECT_EQ (fetchVersionText (versionAddressOf (redirect)), juce::String()) << location;
        EXPECT_EQ (redirect.numRequests(), 1) << location;
    }

    // None of the refused redirects reached the target server.
    EXPECT_EQ (target.numRequests(), 0);
}

TEST (UpdateCheck, HttpsAnswersCountOnlyFromATrustedCertificate)
{
    const TemporaryFolder temporary;
    const TlsTestServer server (temporary.folder(), "1.0.7");
    ASSERT_TRUE (server.isRunning()) << "openssl could not make a certificate or serve";
    const auto address = server.baseAddress().getChildURL ("version.txt");

    // Without added trust, the self-signed certificate makes the fetch fail.
    EXPECT_EQ (fetchVersionText (address), juce::String()) << "a self-signed certificate is refused";

    {
        // Trust lasts only for this block; TemporaryHome gives the processor check fresh
        // preferences.
        const TrustedCertificateAuthority trust (server.certificateFile());
        const TemporaryHome home; // fresh preferences: no check made earlier today
        EXPECT_EQ (fetchVersionText (address), "1.0.7");

        auto processor = makePreparedProcessor();
        startUpdateCheckAgainst (*processor, server.baseAddress());
        ASSERT_TRUE (pumpUntil ([&]
                                { return processor->latestVersion().isNotEmpty(); }));
        EXPECT_EQ (processor->latestVersion(), "1.0.7");
        EXPECT_TRUE (processor->updateAvailable());
    }

    EXPECT_EQ (fetchVersionText (address), juce::String()) << "trust ends with the test's hook";
}

TEST (UpdateCheck, OneRequestPerProcessAndDayForAllInstances)
{
    const LocalHttpServer server (LocalHttpServer::Reply::text (200, "1.0.7"));
    const TemporaryHome home;

    // Makes the given number of processors, sets each one's checks, optionally notes a last-check
    // time, and starts each check. When checks are on it waits until all have a version, and
    // returns how many requests the server got meanwhile.
    const auto requestsFor = [&] (int instances, bool checksOn, juce::Time lastCheck)
    {
        const auto before = server.numRequests();
        std::vector<std::unique_ptr<QuenlarAudioProcessor>> processors;

        for (int i = 0; i < instances; ++i)
        {
            processors.push_back (makePreparedProcessor());
            processors.back()->setUpdateChecksOn (checksOn);

            // A default juce::Time means no last check is noted, so only the stored preferences
            // decide.
            if (lastCheck != juce::Time())
                processors.back()->noteUpdateCheck (lastCheck);

            startUpdateCheckAgainst (*processors.back(), server.baseAddress());
        }

        if (checksOn)
        {
            EXPECT_TRUE (pumpUntil ([&]
                                    {
                                        for (const auto& p : processors)
                                            if (p->latestVersion().isEmpty())
                                                return false;
                                        return true; }))
                << "every instance hears the one answer";
        }

        pumpMessages (200);

        for (const auto& p : processors)
            EXPECT_EQ (p->latestVersion(), checksOn ? "1.0.7" : "") << instances << " instances";

        return server.numRequests() - before;
    };

    const auto now = juce::Time::getCurrentTime();
    // 25 hours back is always more than a day ago.
    const auto yesterday = now - juce::RelativeTime::hours (25);

    EXPECT_EQ (requestsFor (4, false, yesterday), 0) << "checks turned off ask nothing";
    // Five instances started together still send one request.
    EXPECT_EQ (requestsFor (5, true, yesterday), 1) << "one request for all the process's instances";

    // A new set of instances (as a new process would) finds today's check in the preferences
    // and reports the version it found without asking again.
    EXPECT_EQ (requestsFor (3, true, {}), 0) << "not again within the day";
    // A check 23 hours ago is within the day, so nothing is asked.
    EXPECT_EQ (requestsFor (2, true, now - juce::RelativeTime::hours (23)), 0);
    // The stored check from the earlier call is newer than this 26-hour-old note, so it still
    // counts.
    EXPECT_EQ (requestsFor (2, true, yesterday - juce::RelativeTime::hours (1)), 0)
        << "the preferences keep the latest check, not an instance's older copy";

    // The turned-off option is kept in the preferences.
    {
        auto processor = makePreparedProcessor();
        processor->setUpdateChecksOn (false);
        // Saving here lets the next new processor read the turned-off setting from the
        // preferences.
        processor->savePreferences();
    }

    EXPECT_FALSE (makePreparedProcessor()->areUpdateChecksOn());
}
