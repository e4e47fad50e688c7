#pragma once
// The confirmation and failure sounds: events of the desktop's sound theme,
// played asynchronously through libcanberra; a way's own stand-in where that
// fails (the X bell, or a line on stderr).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "TopMost.h"

struct ca_context;

namespace kippwerk {

// Plays a sound that the theme could not, saying why; it may be called on
// libcanberra's own thread.
using SoundStandIn = std::function<void(BeepKind kind, const std::string& why)>;

// The stand-in where there is no X server, and so no bell: a sound that
// cannot be played is told on stderr.
void TellUnplayedSound(BeepKind kind, const std::string& why);

class ThemeSound {
  public:
    explicit ThemeSound(SoundStandIn standIn);
    ~ThemeSound();
    ThemeSound(const ThemeSound&) = delete;
    ThemeSound& operator=(const ThemeSound&) = delete;

    void Play(BeepKind kind);
    // Waits until every sound started here has played, at most `limit`: a
    // program that ends at once would otherwise cut its sound off.
    void WaitUntilPlayed(std::chrono::milliseconds limit);

  private:
    static void Finished(ca_context* context, std::uint32_t id, int error, void* self);
    void Started();
    void Ended();

    static constexpr std::uint32_t kConfirmationId = 1;
    static constexpr std::uint32_t kFailureId = 2;

    SoundStandIn StandIn_;
    ca_context* Context_ = nullptr;
    // Sounds started and not yet finished; libcanberra ends them on its own thread.
    std::mutex Mutex_;
    std::condition_variable Done_;
    int Playing_ = 0;
    // Whether the driver that the first sound loaded is kept for good.
    bool DriverKept_ = false;
};

}  // namespace kippwerk
