#pragma once
// How often a taken hotkey is tried again: once a minute. The end-to-end tests
// shorten it through the environment variable KIPPWERK_RETRY_MS (a test hook,
// unused otherwise).

#include <chrono>

namespace kippwerk {

inline constexpr const char* kRetryIntervalVariable = "KIPPWERK_RETRY_MS";
inline constexpr std::chrono::milliseconds kRetryInterval = std::chrono::minutes(1);

// The variable's value in milliseconds, 100 to 3600000; a minute when it is
// unset (null) or anything else.
std::chrono::milliseconds RetryIntervalFromTestHook(const char* value);

}  // namespace kippwerk
