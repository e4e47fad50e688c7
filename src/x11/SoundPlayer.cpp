#include "SoundPlayer.h"

#include <alsa/asoundlib.h>
#include <canberra.h>

#include <QMetaObject>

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
    // The sound's id tells the callback which bell stands in for it.
    const std::uint32_t id = failure ? kFailureId : kConfirmationId;
    const int started =
        ca_context_play_full(Context_, id, properties, &SoundPlayer::Finished, this);
    ca_proplist_destroy(properties);
    if (started != CA_SUCCESS) RingBell(failure);
}

void SoundPlayer::Finished(ca_context*, std::uint32_t id, int error, void* self) {
    if (error == CA_SUCCESS || error == CA_ERROR_CANCELED) return;
    auto* player = static_cast<SoundPlayer*>(self);
    QMetaObject::invokeMethod(
        &player->Receiver_, [player, id] { player->RingBell(id == kFailureId); },
        Qt::QueuedConnection);
}

void SoundPlayer::RingBell(bool failure) {
    // The failure rings at full volume, the confirmation at the usual one.
    xcb_bell(X_.Get(), failure ? 100 : 0);
    xcb_flush(X_.Get());
}

}  // namespace kippwerk
