#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <thread>

/** A tiny HTTP/1.0 server on 127.0.0.1 at a free port, for exercising the real request path
    without a network. It answers a request for a path it was given a reply for with that
    reply, and every other request with its default reply. It records the request lines it
    received and how many body bytes it managed to send. */
class LocalHttpServer
{
public:
    struct Reply
    {
        int status = 200;
        juce::String body;
        juce::String location;         // sent as a Location header when not empty
        int64_t repeatedBodyBytes = 0; // when > 0, the body is this many bytes of 'x' instead
        int stallSeconds = 0;          // when > 0, header lines trickle for this long and the head never ends

        static Reply text (int status, const juce::String& body);
        static Reply redirectTo (const juce::String& location);
        static Reply filler (int64_t bytes);
        static Reply stalling (int seconds);
    };

    explicit LocalHttpServer (Reply defaultReply, std::map<juce::String, Reply> repliesByPath = {});
    ~LocalHttpServer();

    /** The server's base address, e.g. http://127.0.0.1:40123 */
    juce::URL baseAddress() const;

    /** Holds every reply back until release() is called (requests are still accepted). */
    void holdReplies() { held = true; }
    void release() { held = false; }

    int numRequests() const { return requests.load(); }
    juce::String firstRequestLine() const;
    juce::StringArray requestedPaths() const;
    int64_t bodyBytesSent() const { return sent.load(); }

    /** How many stalled requests the client closed before the stall ended. */
    int abandonedRequests() const { return abandoned.load(); }

    /** A port on 127.0.0.1 where nothing listens (bound once, then closed). */
    static int unusedPort();

private:
    void serve();
    void answer (int connection);
    void stall (int connection, int seconds);

    Reply fallbackReply;
    std::map<juce::String, Reply> replies;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::atomic<bool> held{false};
    std::atomic<int> requests{0};
    std::atomic<int64_t> sent{0};
    std::atomic<int> abandoned{0};
    juce::CriticalSection lock;
    juce::String requestLine;
    juce::StringArray paths;
    std::thread thread;
};
