#pragma once
// The confirmation and failure sounds through libcanberra, for a session
// without an X server to ring the bell of; a sound that cannot be played is
// told on stderr.

#include <cstdint>

#include "TopMost.h"

struct ca_context;

namespace kippwerk {

class CanberraSound {
  public:
    CanberraSound();
    ~CanberraSound();
    CanberraSound(const CanberraSound&) = delete;
    CanberraSound& operator=(const CanberraSound&) = delete;

    void Play(BeepKind kind);

  private:
    static void Finished(ca_context* context, std::uint32_t id, int error, void* self);

    ca_context* Context_ = nullptr;
};

}  // namespace kippwerk
