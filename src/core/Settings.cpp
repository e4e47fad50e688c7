/*
 * Reads the settings with their defaults and writes them back as one batch, turning every
 * exception on saving into a result.
 */
#include "Settings.h"

#include <array>
#include <memory>
#include <string>

#include "IniInteger.h"

namespace kippwerk {

TSettings LoadSettings(TIniFile& iniFile) {
    TSettings settings;
    settings.SoundEnabled = iniFile.ReadBool(kGeneralSection, kSoundKey, true);
    settings.ActiveEnabled = iniFile.ReadBool(kGeneralSection, kAktivKey, true);
    const std::int32_t mode = iniFile.ReadInteger(kGeneralSection, kAutostartKey, 0);
    // The range is checked before narrowing to eight bits, since 257 would otherwise turn into a
    // valid 1.
    settings.AutostartMode = (mode >= 0 && mode <= 2) ? static_cast<std::uint8_t>(mode) : 0;
    // Read again as text, because the number 0 alone does not tell a stored 0 from a missing
    // value.
    settings.AutostartStored = !iniFile.ReadString(kGeneralSection, kAutostartKey).empty();
    return settings;
}

WriteResult SaveSettings(TIniFile& iniFile, const TSettings& settings) noexcept {
    // Building the strings may throw as well, so it stays inside: an exception leaving a noexcept
    // function would end the program.
    try {
        const std::string mode = FormatIniInteger(settings.AutostartMode);
        const std::array<ProfileWrite, 3> writes = {{
            {kGeneralSection, kSoundKey, settings.SoundEnabled ? "1" : "0"},
            {kGeneralSection, kAktivKey, settings.ActiveEnabled ? "1" : "0"},
            {kGeneralSection, kAutostartKey, mode},
        }};
        iniFile.WriteStrings(writes);
        return WriteResult::Written;
    } catch (const EIniFileException& error) {
        // A settings file that cannot be written must not stop the program's end.
        return error.Why == WriteResult::Written ? WriteResult::Failed : error.Why;
    } catch (...) {
        return WriteResult::Failed;
    }
}

bool LoadSoundSetting(IProfileStore& settingsFile) {
    TIniFile iniFile(std::make_unique<BorrowedProfileStore>(settingsFile));
    // Going through LoadSettings keeps the default the same: sound is on when the value is
    // missing.
    return LoadSettings(iniFile).SoundEnabled;
}

}  // namespace kippwerk
