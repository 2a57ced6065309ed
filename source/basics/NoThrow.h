#pragma once

#include <utility>

/** Runs a piece of our code where the framework (and through it the host) calls us: a
    callback, a timer tick, a thread's body. Whatever the code throws, out of memory
    included, ends it there and is reported as false, so that a failure becomes a refusal
    instead of an exception unwinding through code that does not expect one. */
template <typename Function>
[[nodiscard]] bool runWithoutThrowing (Function&& function) noexcept
{
    try
    {
        std::forward<Function> (function)();
        return true;
    }
    catch (...)
    {
        return false;
    }
}
