#pragma once

#include <cstdint>

/** Whether a load's memory is there before it starts, so that a file too large for the
    machine is refused with a plain reason rather than meeting the system's out-of-memory
    handling halfway through its decode. */
namespace MemoryAdmission
{
/** Memory the system can give without swapping, in bytes; -1 where it does not say. */
int64_t availableBytes();

/** True when `bytes` fit in the memory available with a margin left for everything else
    (or when the system does not say). */
bool admits (int64_t bytes);

/** While it lives, the memory available is taken to be `bytes`, whatever the system says:
    how the refusal is reached without allocating a machine's worth of memory. */
class ScopedLimit
{
public:
    explicit ScopedLimit (int64_t bytes) noexcept;
    ~ScopedLimit();

    ScopedLimit (const ScopedLimit&) = delete;
    ScopedLimit& operator= (const ScopedLimit&) = delete;

private:
    int64_t previous;
};
} // namespace MemoryAdmission
