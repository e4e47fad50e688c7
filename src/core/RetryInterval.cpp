/*
 * Parses the retry interval strictly, with the default as the fallback.
 */
#include "RetryInterval.h"

#include <charconv>
#include <cstring>

namespace kippwerk {

std::chrono::milliseconds RetryIntervalFromTestHook(const char* value) {
    if (!value) return kRetryInterval;
    const char* end = value + std::strlen(value);
    long long milliseconds = 0;
    const auto [rest, error] = std::from_chars(value, end, milliseconds);
    // The whole text must be a number: "500ms" parses as 500 but leaves "ms" over, so the default
    // applies.
    if (error != std::errc() || rest != end || milliseconds < 100 || milliseconds > 3600000)
        return kRetryInterval;
    return std::chrono::milliseconds(milliseconds);
}

}  // namespace kippwerk
