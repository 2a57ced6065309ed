#include "TlsTestServer.h"

#include "LocalHttpServer.h"

namespace
{
// True only when the process starts, ends within 30 seconds and exits with code 0.
bool run (const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    return process.start (arguments, 0) && process.waitForProcessToFinish (30000) && process.getExitCode() == 0;
}

// s_server needs time to bind, so connecting is retried about every 20 ms for up to 10 seconds.
bool acceptsConnections (int port)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;

    while (juce::Time::getMillisecondCounter() < deadline)
    {
        juce::StreamingSocket socket;

        if (socket.connect ("127.0.0.1", port, 200))
            return true;

        juce::Thread::sleep (20);
    }

    return false;
}
} // namespace

TlsTestServer::TlsTestServer (const juce::File& folderToServe, const juce::String& versionText)
    : folder (folderToServe)
    , certificate (folderToServe.getChildFile ("certificate.pem"))
    , key (folderToServe.getChildFile ("key.pem"))
{
    // If any step fails, running stays false and the port may stay 0.
    if (! folder.getChildFile ("version.txt").replaceWithText (versionText))
        return;

    const auto made = run ({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                            "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                            "-keyout", key.getFullPathName(), "-out", certificate.getFullPathName()});

    if (! made)
        return;

    // The server reads the files it serves relative to its working folder.
    port = LocalHttpServer::unusedPort();
    // exec makes openssl replace the shell, so the kill in the destructor reaches openssl itself.
    // The paths are single-quoted so folders with spaces still work.
    const auto command = "cd " + folder.getFullPathName().quoted ('\'') + " && exec openssl s_server -quiet -WWW -accept 127.0.0.1:" + juce::String (port) + " -cert " + certificate.getFullPathName().quoted ('\'') + " -key " + key.getFullPathName().quoted ('\'');

    running = server.start (juce::StringArray{"/bin/sh", "-c", command}, 0) && acceptsConnections (port);
}

TlsTestServer::~TlsTestServer()
{
    if (server.isRunning())
    {
        server.kill();
        server.waitForProcessToFinish (5000);
    }
}

juce::URL TlsTestServer::baseAddress() const
{
    return juce::URL ("https://127.0.0.1:" + juce::String (port));
}
