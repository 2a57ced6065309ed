/*
 * Runs a one-thread HTTP/1.0 server on the loopback interface for tests. The constructor binds a
 * kernel-chosen port, listens, and starts serve on its own thread, which polls for connections and
 * answers each one fully before accepting the next. answer reads the request head and records its
 * first line and path under lock. It then picks the path's reply or the fallback and writes a head
 * with a text body, a run of 'x' bytes, or, through stall, a head that never ends. Request, byte
 * and abandonment counters are atomics the test thread reads at any time. The destructor stops and
 * joins the thread before closing the listener.
 */
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// Binding to port 0 lets the kernel pick a free port, which getsockname then reads back into
// portOut. Returns the bound socket, or -1 on any failure with portOut left as it was.
int bindLoopback (int& portOut)
{
    const auto handle = ::socket (AF_INET, SOCK_STREAM, 0);

    if (handle < 0)
        return -1;

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = 0;

    socklen_t length = sizeof (address);

    if (::bind (handle, (sockaddr*) &address, sizeof (address)) != 0 || ::getsockname (handle, (sockaddr*) &address, &length) != 0)
    {
        ::close (handle);
        return -1;
    }

    portOut = ntohs (address.sin_port);
    return handle;
}

// Loops because send may write fewer bytes than asked. MSG_NOSIGNAL turns a write to a peer that
// already closed into an error return instead of a SIGPIPE that would end the test process.
// Returns false at the first error or zero-byte send.
bool sendAll (int connection, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto count = ::send (connection, data, size, MSG_NOSIGNAL);

        if (count <= 0)
            return false;

        data += count;
        size -= (size_t) count;
    }

    return true;
}
} // namespace

LocalHttpServer::Reply LocalHttpServer::Reply::text (int status, const juce::String& body)
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

LocalHttpServer::Reply LocalHttpServer::Reply::redirectTo (const juce::String& location)
{
    Reply reply;
    reply.status = 302;
    reply.location = location;
    return reply;
}

LocalHttpServer::Reply LocalHttpServer::Reply::filler (int64_t bytes)
{
    Reply reply;
    reply.repeatedBodyBytes = bytes;
    return reply;
}

LocalHttpServer::Reply LocalHttpServer::Reply::stalling (int seconds)
{
    Reply reply;
    reply.stallSeconds = seconds;
    return reply;
}

LocalHttpServer::LocalHttpServer (Reply defaultReply, std::map<juce::String, Reply> repliesByPath)
    : fallbackReply (std::move (defaultReply))
    , replies (std::move (repliesByPath))
{
    // When bind or listen fails no thread is started, so connections to baseAddress fail; a socket
    // that was bound is still closed by the destructor.
    listener = bindLoopback (port);

    if (listener >= 0 && ::listen (listener, 8) == 0)
        thread = std::thread ([this]
                              { serve(); });
}

LocalHttpServer::~LocalHttpServer()
{
    // held is cleared so an answer waiting on holdReplies can finish, and stopping ends serve as
    // well as any filler or stall loop in progress.
    held = false;
    stopping = true;

    // The join comes before the close so the thread never polls a descriptor that is already
    // closed.
    if (thread.joinable())
        thread.join();

    if (listener >= 0)
        ::close (listener);
}

juce::URL LocalHttpServer::baseAddress() const
{
    return juce::URL ("http://127.0.0.1:" + juce::String (port));
}

juce::String LocalHttpServer::firstRequestLine() const
{
    const juce::ScopedLock scope (lock);
    return requestLine;
}

juce::StringArray LocalHttpServer::requestedPaths() const
{
    const juce::ScopedLock scope (lock);
    return paths;
}

// Binds and closes at once without listening, so a connection to the returned port is refused;
// returns 0 if binding fails.
int LocalHttpServer::unusedPort()
{
    int port = 0;
    const auto handle = bindLoopback (port);

    if (handle >= 0)
        ::close (handle);

    return port;
}

void LocalHttpServer::serve()
{
    while (!stopping)
    {
        pollfd waiting{listener, POLLIN, 0};

        // The 20 ms timeout bounds how long the destructor waits for this loop to see stopping.
        if (::poll (&waiting, 1, 20) <= 0)
            continue;

        const auto connection = ::accept (listener, nullptr, nullptr);

        if (connection >= 0)
        {
            answer (connection);
            ::close (connection);
        }
    }
}

void LocalHttpServer::answer (int connection)
{
    juce::MemoryBlock request;
    char chunk[1024];

    // Reads until the blank line that ends the head, stopping early at 16384 bytes or when the
    // client closes; a request body is never read.
    while (request.getSize() < 16384 && !request.toString().contains ("\r\n\r\n"))
    {
        const auto count = ::recv (connection, chunk, sizeof (chunk), 0);

        if (count <= 0)
            break;

        request.append (chunk, (size_t) count);
    }

    const auto line = request.toString().upToFirstOccurrenceOf ("\r\n", false, false);
    // For "GET /version.txt HTTP/1.1" the path is the text between the first two spaces,
    // "/version.txt". A query string stays part of it, so such a path matches no map key.
    const auto path = line.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);

    {
        const juce::ScopedLock scope (lock);

        // Only the very first request line is kept, so after redirects firstRequestLine still
        // shows the first request.
        if (requestLine.isEmpty())
            requestLine = line;

        paths.add (path);
    }

    const auto found = replies.find (path);
    const auto& reply = found != replies.end() ? found->second : fallbackReply;

    // Counted before any hold or reply, so held and stalled requests show in numRequests too.
    ++requests;

    while (held && !stopping)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    // A stalled reply never finishes its head; serve closes the connection when stall returns.
    if (reply.stallSeconds > 0)
    {
        stall (connection, reply.stallSeconds);
        return;
    }

    // A filler reply announces its full length up front, e.g. Content-Length 1025 for filler
    // (1025), so a client can refuse it before reading.
    const auto bodySize = reply.repeatedBodyBytes > 0 ? reply.repeatedBodyBytes
                                                      : (int64_t) reply.body.getNumBytesAsUTF8();
    juce::String head;
    // Statuses below 300 get the phrase "OK", all others "Other".
    head << "HTTP/1.0 " << reply.status << (reply.status < 300 ? " OK" : " Other") << "\r\n"
         << "Content-Type: text/plain\r\n"
         << "Content-Length: " << bodySize << "\r\n";

    if (reply.location.isNotEmpty())
        head << "Location: " << reply.location << "\r\n";

    head << "Connection: close\r\n\r\n";

    if (!sendAll (connection, head.toRawUTF8(), head.getNumBytesAsUTF8()))
        return;

    if (reply.repeatedBodyBytes <= 0)
    {
        // sent grows only after the whole text body went out, so a failed send adds nothing.
        if (sendAll (connection, reply.body.toRawUTF8(), reply.body.getNumBytesAsUTF8()))
            sent += (int64_t) reply.body.getNumBytesAsUTF8();

        return;
    }

    // Sends 64 KiB chunks and adds each one to sent, so bodyBytesSent shows roughly where a client
    // stopped reading a huge body. A client that closes makes sendAll fail and ends the loop.
    std::vector<char> filler (65536, 'x');

    for (int64_t remaining = bodySize; remaining > 0 && !stopping;)
    {
        const auto size = (size_t) std::min<int64_t> (remaining, (int64_t) filler.size());

        if (!sendAll (connection, filler.data(), size))
            return;

        sent += (int64_t) size;
        remaining -= (int64_t) size;
    }
}

// Sends a status line, then one header line per pass. Each pass waits up to 50 ms for the client
// to close, until the stall's time is up or the server stops.
void LocalHttpServer::stall (int connection, int seconds)
{
    // Fast enough to stay above any low-speed limit of the client, so that only the client
    // giving up ends the request before the stall does.
    const std::string status = "HTTP/1.0 200 OK\r\n";
    // Each line is 17 + 46 + 2 = 65 bytes, about 1.3 KB per second when every poll times out.
    const std::string line = "X-Still-Working: " + std::string (46, '.') + "\r\n";

    if (! sendAll (connection, status.data(), status.size()))
        return;

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (seconds);

    while (! stopping && std::chrono::steady_clock::now() < end)
    {
        pollfd waiting{connection, POLLIN, 0};

        if (::poll (&waiting, 1, 50) > 0)
        {
            char byte = 0;

            // A readable socket whose recv returns 0 or fails means the client closed it. A stray
            // byte from the client is consumed and the stall goes on.
            if (::recv (connection, &byte, 1, MSG_DONTWAIT) <= 0)
            {
                // abandoned counts only requests the client closed before the stall ended; a stall
                // that runs its full time counts nothing.
                ++abandoned;
                return;
            }
        }

        if (! sendAll (connection, line.data(), line.size()))
        {
            ++abandoned;
            return;
        }
    }
}
