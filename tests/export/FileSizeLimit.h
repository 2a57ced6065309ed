#pragma once

#include <csignal>
#include <cstdint>
#include <sys/resource.h>

/** Makes every file this process writes stop growing at a given size for the object's
    lifetime, the way a full disk stops it: writes past the limit fail instead of raising
    the signal that would end the process. */
class FileSizeLimit
{
public:
    explicit FileSizeLimit (uint64_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &previous);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);

        auto limit = previous;
        limit.rlim_cur = (rlim_t) bytes;
        setrlimit (RLIMIT_FSIZE, &limit);
    }

    ~FileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    FileSizeLimit (const FileSizeLimit&) = delete;
    FileSizeLimit& operator= (const FileSizeLimit&) = delete;

private:
    rlimit previous{};
    void (*previousHandler) (int) = SIG_DFL;
};
