#include "SoundPlayer.h"

#include <alsa/asoundlib.h>
#include <canberra.h>

namespace kippwerk {
namespace {

// ALSA reports a missing sound card on stderr; the bell stands in silently.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

SoundPlayer::SoundPlayer(XConnection& x) : X_(x) {
    snd_lib_error_set_handler(QuietAlsa);
    if (ca_context_create(&Context_) != CA_SUCCESS) {
        Context_ = nullptr;
        return;
    }
    ca_context_change_props(Context_, CA_PROP_APPLICATION_NAME, "Kippwerk", CA_PROP_APPLICATION_ID,
                            "kippwerk", CA_PROP_APPLICATION_ICON_NAME, "kippwerk", nullptr);
}

SoundPlayer::~SoundPlayer() {
    // Cancels what still plays; its callbacks run before this returns.
    if (Context_) ca_context_destroy(Context_);
}

void SoundPlayer::Play(BeepKind kind) {
    const bool failure = kind == BeepKind::Failure;
    if (!Context_) return RingBell(failure);
    ca_proplist* properties = nullptr;
    if (ca_proplist_create(&properties) != CA_SUCCESS) return RingBell(failure);
    ca_proplist_sets(properties, CA_PROP_EVENT_ID,
                     failure ? "dialog-warning" : "dialog-information");
    ca_proplist_sets(properties, CA_PROP_EVENT_DESCRIPTION,
                     failure ? "Fenster nicht umgeschaltet" : "Fenster umgeschaltet");
    // The sound's id tells the callback which bell stands in for it. Counted
    // before it starts: the end may be told before the call returns.
    const std::uint32_t id = failure ? kFailureId : kConfirmationId;
    {
        std::lock_guard lock(Mutex_);
        ++Playing_;
    }
    const int started =
        ca_context_play_full(Context_, id, properties, &SoundPlayer::Finished, this);
    ca_proplist_destroy(properties);
    if (started != CA_SUCCESS) {
        {
            std::lock_guard lock(Mutex_);
            --Playing_;
        }
        Done_.notify_all();
        RingBell(failure);
    }
}

void SoundPlayer::WaitUntilPlayed(std::chrono::milliseconds limit) {
    std::unique_lock lock(Mutex_);
    Done_.wait_for(lock, limit, [this] { return Playing_ <= 0; });
}

void SoundPlayer::Finished(ca_context*, std::uint32_t id, int error, void* self) {
    auto* player = static_cast<SoundPlayer*>(self);
    // xcb may be used from any thread, so the bell rings from libcanberra's.
    if (error != CA_SUCCESS && error != CA_ERROR_CANCELED) player->RingBell(id == kFailureId);
    {
        std::lock_guard lock(player->Mutex_);
        --player->Playing_;
    }
    player->Done_.notify_all();
}

void SoundPlayer::RingBell(bool failure) {
    // The failure rings at full volume, the confirmation at the usual one.
    xcb_bell(X_.Get(), failure ? 100 : 0);
    xcb_flush(X_.Get());
}

}  // namespace kippwerk
