#pragma once

#include <cstddef>

/** Counts the global operator new calls made on the calling thread while armed. The program
    that links AllocationCounter.cpp replaces the global operator new for this. */
class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    std::size_t count() const;

private:
    std::size_t start;
};
