#pragma once

#include <atomic>

/** A double that one thread writes while another reads it, such as a measurement the
    analysis worker stores while the window shows it. Each read and write is one atomic
    access; copying reads the source once, so that a record holding it stays copyable and
    swappable like a plain value. */
class SharedDouble
{
public:
    SharedDouble() = default;
    SharedDouble (double initial) noexcept
        : value (initial)
    {
    }
    SharedDouble (const SharedDouble& other) noexcept
        : value (other.load())
    {
    }

    SharedDouble& operator= (const SharedDouble& other) noexcept
    {
        value.store (other.load());
        return *this;
    }

    SharedDouble& operator= (double newValue) noexcept
    {
        value.store (newValue);
        return *this;
    }

    double load() const noexcept { return value.load(); }
    operator double() const noexcept { return value.load(); }

private:
    std::atomic<double> value{0.0};

    static_assert (std::atomic<double>::is_always_lock_free);
};
