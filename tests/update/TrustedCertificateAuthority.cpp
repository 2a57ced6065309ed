// The framework's HTTP client sets its options through libcurl's curl_easy_setopt, which this
// test program defines itself: the definition in the program takes precedence over the
// library's, passes every option on unchanged, and after the address of a request adds the
// CA file a test asked to trust. The product's own build has no such definition, so its
// requests always verify against the system's trust store.

#include "TlsTestServer.h"

#define CURL_DISABLE_TYPECHECK 1
#include <curl/curl.h>

#include <cstdarg>
#include <dlfcn.h>
#include <mutex>
#include <string>

namespace
{
std::mutex trustLock;
std::string trustedCaFile;

using SetOption = CURLcode (*) (CURL*, CURLoption, ...);

SetOption librarySetOption()
{
    static const auto function = reinterpret_cast<SetOption> (dlsym (RTLD_NEXT, "curl_easy_setopt"));
    return function;
}
} // namespace

extern "C" CURLcode curl_easy_setopt (CURL* handle, CURLoption option, ...)
{
    const auto real = librarySetOption();

    if (real == nullptr)
        return CURLE_FAILED_INIT;

    va_list arguments;

    // The prototype is libcurl's, enum before the ellipsis included, and so is this use of it.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif
    va_start (arguments, option);
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
    CURLcode result;

    // The option's number says the type of its argument, as in libcurl's own headers.
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = real (handle, option, va_arg (arguments, long));
    else if (option < CURLOPTTYPE_OFF_T)
        result = real (handle, option, va_arg (arguments, void*));
    else if (option < CURLOPTTYPE_BLOB)
        result = real (handle, option, va_arg (arguments, curl_off_t));
    else
        result = real (handle, option, va_arg (arguments, void*));

    va_end (arguments);

    if (option == CURLOPT_URL && result == CURLE_OK)
    {
        const std::lock_guard<std::mutex> scope (trustLock);

        if (! trustedCaFile.empty())
            result = real (handle, CURLOPT_CAINFO, trustedCaFile.c_str());
    }

    return result;
}

TrustedCertificateAuthority::TrustedCertificateAuthority (const juce::File& caFile)
{
    const std::lock_guard<std::mutex> scope (trustLock);
    trustedCaFile = caFile.getFullPathName().toStdString();
}

TrustedCertificateAuthority::~TrustedCertificateAuthority()
{
    const std::lock_guard<std::mutex> scope (trustLock);
    trustedCaFile.clear();
}
