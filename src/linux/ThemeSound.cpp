#include "ThemeSound.h"

#include <alsa/asoundlib.h>
#include <canberra.h>
#include <dlfcn.h>
#include <link.h>

#include <cstring>

#include <iostream>

namespace kippwerk {
namespace {

// ALSA reports a missing sound card on stderr; the stand-in speaks for it.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// libcanberra's drivers play each sound on a thread of their own that still
// runs the driver's code after it told the sound's end; the context unloads
// the driver when it goes. Marked never to be unloaded, the driver stays
// for those threads until the process ends.
int KeepIfSoundDriver(dl_phdr_info* info, std::size_t, void*) {
    if (info->dlpi_name && std::strstr(info->dlpi_name, "/libcanberra-") &&
        std::strstr(info->dlpi_name, ".so")) {
        if (void* driver = dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
            dlclose(driver);
    }
    return 0;
}

}  // namespace

void TellUnplayedSound(BeepKind, const std::string& why) {
    // libcanberra's own thread: only stderr, which is safe from any thread.
    std::cerr << "kippwerk: Ton nicht gespielt: " << why << "\n";
}

ThemeSound::ThemeSound(SoundStandIn standIn) : StandIn_(std::move(standIn)) {
    snd_lib_error_set_handler(QuietAlsa);
    if (ca_context_create(&Context_) != CA_SUCCESS) {
        Context_ = nullptr;
        return;
    }
    ca_context_change_props(Context_, CA_PROP_APPLICATION_NAME, "Kippwerk", CA_PROP_APPLICATION_ID,
                            "kippwerk", CA_PROP_APPLICATION_ICON_NAME, "kippwerk", nullptr);
}

ThemeSound::~ThemeSound() {
    if (!Context_) return;
    // A sound cut off as the program ends would never be heard: the last one plays out first.
    WaitUntilPlayed(std::chrono::seconds(2));
    ca_context_destroy(Context_);
}

void ThemeSound::Play(BeepKind kind) {
    const bool failure = kind == BeepKind::Failure;
    if (!Context_) return StandIn_(kind, "libcanberra ließ sich nicht starten");
    ca_proplist* properties = nullptr;
    if (ca_proplist_create(&properties) != CA_SUCCESS) return StandIn_(kind, "kein Speicher");
    ca_proplist_sets(properties, CA_PROP_EVENT_ID,
                     failure ? "dialog-warning" : "dialog-information");
    ca_proplist_sets(properties, CA_PROP_EVENT_DESCRIPTION,
                     failure ? "Fenster nicht umgeschaltet" : "Fenster umgeschaltet");
    // The sound's id tells the callback which stand-in to play. Counted
    // before it starts: the end may be told before the call returns.
    const std::uint32_t id = failure ? kFailureId : kConfirmationId;
    Started();
    const int started = ca_context_play_full(Context_, id, properties, &ThemeSound::Finished, this);
    ca_proplist_destroy(properties);
    if (started != CA_SUCCESS) {
        Ended();
        return StandIn_(kind, ca_strerror(started));
    }
    // The first sound loaded the driver.
    if (!DriverKept_) {
        dl_iterate_phdr(KeepIfSoundDriver, nullptr);
        DriverKept_ = true;
    }
}

void ThemeSound::WaitUntilPlayed(std::chrono::milliseconds limit) {
    std::unique_lock lock(Mutex_);
    Done_.wait_for(lock, limit, [this] { return Playing_ <= 0; });
}

void ThemeSound::Finished(ca_context*, std::uint32_t id, int error, void* self) {
    auto* sound = static_cast<ThemeSound*>(self);
    if (error != CA_SUCCESS && error != CA_ERROR_CANCELED)
        sound->StandIn_(id == kFailureId ? BeepKind::Failure : BeepKind::Confirmation,
                        ca_strerror(error));
    sound->Ended();
}

void ThemeSound::Started() {
    std::lock_guard lock(Mutex_);
    ++Playing_;
}

void ThemeSound::Ended() {
    {
        std::lock_guard lock(Mutex_);
        --Playing_;
    }
    Done_.notify_all();
}

}  // namespace kippwerk
