#pragma once

#include <juce_core/juce_core.h>

/** An HTTPS server on 127.0.0.1 at a free port, serving the files of a folder: the system's
    `openssl s_server` with a self-signed certificate for 127.0.0.1 made when it starts. No
    client trusts the certificate until a test says so (see TrustedCertificateAuthority). */
class TlsTestServer
{
public:
    /** Writes version.txt with the given text into the folder and serves it. */
    TlsTestServer (const juce::File& folder, const juce::String& versionText);
    ~TlsTestServer();

    /** Whether the certificate was made and the server accepts connections. */
    bool isRunning() const { return running; }

    juce::URL baseAddress() const;
    juce::File certificateFile() const { return certificate; }

private:
    juce::File folder, certificate, key;
    int port = 0;
    juce::ChildProcess server;
    bool running = false;
};

/** For its lifetime, makes the HTTP client of this test program trust one more certificate
    authority file, as its CA-file option does. Only the test program that links it can
    do this; the product's requests keep the system's trust store. */
class TrustedCertificateAuthority
{
public:
    explicit TrustedCertificateAuthority (const juce::File& caFile);
    ~TrustedCertificateAuthority();
};
