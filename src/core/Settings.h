#pragma once
// The three settings in section "General" of the settings file.

#include <cstdint>

#include "IniFile.h"

namespace kippwerk {

inline constexpr const char* kGeneralSection = "General";
inline constexpr const char* kSoundKey = "Sound";
inline constexpr const char* kAktivKey = "Aktiv";
inline constexpr const char* kAutostartKey = "Autostart";

struct TSettings {
    bool SoundEnabled = true;
    bool ActiveEnabled = true;
    std::uint8_t AutostartMode = 0;  // 0, 1 or 2 once loaded
    // The file holds an "Autostart" value: a choice that a start applies.
    bool AutostartStored = false;
    // The settings themselves; where they came from does not count.
    bool operator==(const TSettings& other) const {
        return SoundEnabled == other.SoundEnabled && ActiveEnabled == other.ActiveEnabled &&
               AutostartMode == other.AutostartMode;
    }
};

// Defaults for whatever is missing or not a number; a mode other than 0-2 gives 0.
TSettings LoadSettings(TIniFile& iniFile);

// Sound, Aktiv, Autostart in that order, in one write of the store: all or
// none where the store can, else the first refused write stops the rest.
// Never throws: tells why a write was refused.
WriteResult SaveSettings(TIniFile& iniFile, const TSettings& settings) noexcept;

// "Sound" alone, for a start switch's flip that runs before the main window.
bool LoadSoundSetting(IProfileStore& settingsFile);

}  // namespace kippwerk
