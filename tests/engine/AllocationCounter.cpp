/*
 * Replaces the global operator new and delete so that allocations on one thread can be counted
 * while a ScopedAllocationCount is alive. Every new form goes through one of two helpers that
 * increment a thread-local counter when the thread is armed, then take memory from malloc or
 * aligned_alloc; every delete form returns memory with free. A ScopedAllocationCount records the
 * counter and arms the thread when built, count gives the allocations since then, and destruction
 * disarms.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
// Only the armed thread counts, so that allocations of other threads (the framework's,
// the test runner's) do not make a test fail.
thread_local bool armed = false;
thread_local std::size_t allocations = 0;

void* allocate (std::size_t size)
{
    if (armed)
        ++allocations;

    // A zero-size request asks malloc for one byte so that the result is a distinct non-null
    // pointer; failure becomes bad_alloc.
    if (auto* memory = std::malloc (size == 0 ? 1 : size))
        return memory;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (armed)
        ++allocations;

    const auto align = static_cast<std::size_t> (alignment);
    // aligned_alloc needs a size that is a multiple of the alignment: 100 bytes at alignment 64
    // round up to 128, and 0 becomes one alignment's worth.
    const auto rounded = (size + align - 1) / align * align;

    if (auto* memory = std::aligned_alloc (align, rounded == 0 ? align : rounded))
        return memory;

    throw std::bad_alloc();
}
} // namespace

ScopedAllocationCount::ScopedAllocationCount()
    : start (allocations)
{
    armed = true;
}

ScopedAllocationCount::~ScopedAllocationCount()
{
    armed = false;
}

std::size_t ScopedAllocationCount::count() const
{
    return allocations - start;
}

void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size)
{
    return allocate (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow form turns a bad_alloc from the helper into a null result.
    try
    {
        return allocate (size);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new (size, tag);
}
void* operator new (std::size_t size, std::align_val_t alignment)
{
    return allocateAligned (size, alignment);
}
void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return allocateAligned (size, alignment);
}

void operator delete (void* memory) noexcept
{
    // free fits both malloc and aligned_alloc, so every delete form can use it.
    std::free (memory);
}
void operator delete[] (void* memory) noexcept
{
    std::free (memory);
}
// The sized forms exist only where the compiler calls them.
#if defined(__cpp_sized_deallocation)
void operator delete (void* memory, std::size_t) noexcept
{
    std::free (memory);
}
void operator delete[] (void* memory, std::size_t) noexcept
{
    std::free (memory);
}
#endif
void operator delete (void* memory, const std::nothrow_t&) noexcept
{
    std::free (memory);
}
void operator delete[] (void* memory, const std::nothrow_t&) noexcept
{
    std::free (memory);
}
void operator delete (void* memory, std::align_val_t) noexcept
{
    std::free (memory);
}
void operator delete[] (void* memory, std::align_val_t) noexcept
{
    std::free (memory);
}
#if defined(__cpp_sized_deallocation)
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free (memory);
}
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free (memory);
}
#endif
