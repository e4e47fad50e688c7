#pragma once
// The confirmation sound: an event of the desktop's sound theme, played
// asynchronously through libcanberra; the X bell where that fails.

#include <QObject>
#include <memory>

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

  private:
    static void Finished(ca_context* context, std::uint32_t id, int error, void* self);
    void RingBell(bool failure);

    static constexpr std::uint32_t kConfirmationId = 1;
    static constexpr std::uint32_t kFailureId = 2;

    XConnection& X_;
    // Receives the fall-back from libcanberra's thread on the GUI thread.
    QObject Receiver_;
    ca_context* Context_ = nullptr;
};

}  // namespace kippwerk
