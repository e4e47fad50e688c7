/*
 * Writes trace lines to a descriptor inherited through the environment, which the object owns and
 * closes at its end.
 */
#include "LatencyTrace.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>

#include "InheritedFd.h"

namespace kippwerk {

LatencyTrace::LatencyTrace() : Fd_(InheritedFd("KIPPWERK_TRACE_FD")) {}

LatencyTrace::~LatencyTrace() {
    if (Fd_ >= 0) close(Fd_);
}

std::int64_t LatencyTrace::Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The seconds are widened before the multiplication, so the product is computed in 64 bits: 3
    // s and 5 ns give 3000000005.
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

void LatencyTrace::Write(std::int64_t sent) {
    char line[64];
    const int length =
        std::snprintf(line, sizeof line, "trace key=%lld sent=%lld\n",
                      static_cast<long long>(KeyTime_), static_cast<long long>(sent));
    if (length <= 0) return;
    [[maybe_unused]] auto written = write(Fd_, line, static_cast<size_t>(length));
}

}  // namespace kippwerk
