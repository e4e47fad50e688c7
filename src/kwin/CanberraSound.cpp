/*
 * Plays an event sound for each outcome of a flip through one libcanberra context that lives as
 * long as the object. Play describes the sound in a property list, starts it and returns without
 * waiting for its end, which Finished hears about later. If the context could not be created,
 * Context_ stays null and Play does nothing.
 */
#include "CanberraSound.h"

#include <canberra.h>

#include <iostream>

namespace kippwerk {

CanberraSound::CanberraSound() {
    if (ca_context_create(&Context_) != CA_SUCCESS) {
        Context_ = nullptr;
        std::cerr << "kippwerk: kein Ton: libcanberra ließ sich nicht starten\n";
        return;
    }
    ca_context_change_props(Context_, CA_PROP_APPLICATION_NAME, "Kippwerk", CA_PROP_APPLICATION_ID,
                            "kippwerk", CA_PROP_APPLICATION_ICON_NAME, "kippwerk", nullptr);
}

CanberraSound::~CanberraSound() {
    // Cancels what still plays; its callbacks run before this returns.
    if (Context_) ca_context_destroy(Context_);
}

void CanberraSound::Play(BeepKind kind) {
    if (!Context_) return;
    const bool failure = kind == BeepKind::Failure;
    ca_proplist* properties = nullptr;
    if (ca_proplist_create(&properties) != CA_SUCCESS) return;
    ca_proplist_sets(properties, CA_PROP_EVENT_ID,
                     failure ? "dialog-warning" : "dialog-information");
    ca_proplist_sets(properties, CA_PROP_EVENT_DESCRIPTION,
                     failure ? "Fenster nicht umgeschaltet" : "Fenster umgeschaltet");
    const int started =
        ca_context_play_full(Context_, 0, properties, &CanberraSound::Finished, this);
    ca_proplist_destroy(properties);
    // An error here means that the sound did not start; one that comes up during playback goes to
    // Finished.
    if (started != CA_SUCCESS)
        std::cerr << "kippwerk: Ton nicht gespielt: " << ca_strerror(started) << "\n";
}

// A cancelled sound is not reported, since destroying the context while one plays ends it that
// way.
void CanberraSound::Finished(ca_context*, std::uint32_t, int error, void*) {
    // libcanberra's own thread: only stderr, which is safe from any thread.
    if (error != CA_SUCCESS && error != CA_ERROR_CANCELED)
        std::cerr << "kippwerk: Ton nicht gespielt: " << ca_strerror(error) << "\n";
}

}  // namespace kippwerk
