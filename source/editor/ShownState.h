#pragma once

#include <optional>
#include <tuple>

/** What a component showed when it last painted, so that a periodic refresh repaints it only
    when something it draws has changed. */
template <typename... Values>
class ShownState
{
public:
    /** Remembers `now` and returns whether it differs from what was shown before (true the
        first time). */
    bool changeTo (const Values&... now)
    {
        auto next = std::make_tuple (now...);

        if (shown.has_value() && *shown == next)
            return false;

        shown = std::move (next);
        return true;
    }

    /** The values last shown; only valid after a changeTo. */
    const std::tuple<Values...>& get() const { return *shown; }
    bool hasShown() const noexcept { return shown.has_value(); }

    /** Forgets what was shown, so that the next changeTo reports a change. */
    void forget() noexcept { shown.reset(); }

private:
    std::optional<std::tuple<Values...>> shown;
};
