#pragma once
// The confirmation sound: an event of the desktop's sound theme, played
// asynchronously through libcanberra; the X bell where that fails.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "TopMost.h"
#include "XConnection.h"

struct ca_context;

namespace kippwerk {

class SoundPlayer {
  public:
    explicit SoundPlayer(XConnection& x);
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    void Play(BeepKind kind);
    // Waits until every sound started here has played, at most `limit`: a
    // program that ends at once would otherwise cut its sound off.
    void WaitUntilPlayed(std::chrono::milliseconds limit);

  private:
    static void Finished(ca_context* context, std::uint32_t id, int error, void* self);
    void RingBell(bool failure);

    static constexpr std::uint32_t kConfirmationId = 1;
    static constexpr std::uint32_t kFailureId = 2;

    XConnection& X_;
    ca_context* Context_ = nullptr;
    // Sounds started and not yet finished; libcanberra ends them on its own thread.
    std::mutex Mutex_;
    std::condition_variable Done_;
    int Playing_ = 0;
};

}  // namespace kippwerk
