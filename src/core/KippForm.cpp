#include "KippForm.h"

#include "HotKeySetting.h"
#include "Settings.h"

namespace kippwerk {

namespace {

// At most `count` characters, never cutting a UTF-8 sequence.
std::string CutToCharacters(const std::string& text, std::size_t count) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // continuation byte
        if (++characters > count) return text.substr(0, i);
    }
    return text;
}

MenuItemId RadioItemOfMode(std::uint8_t mode) {
    switch (mode) {
        case 1:
            return MenuItemId::Autostart1;
        case 2:
            return MenuItemId::Autostart2;
        default:
            return MenuItemId::Autostart0;
    }
}

std::uint8_t ModeOfRadioItem(MenuItemId item) {
    return item == MenuItemId::Autostart1 ? 1 : item == MenuItemId::Autostart2 ? 2 : 0;
}

std::string Quoted(const std::string& text) {
    return "„" + text + "“";
}

}  // namespace

void TKippF::FormCreate() {
    IniFile = std::make_unique<TIniFile>(P_.OpenSettings(P_.Application.Title));
    const TSettings settings = LoadSettings(*IniFile);
    SoundEnabled = settings.SoundEnabled;
    ActiveEnabled = settings.ActiveEnabled;
    AutostartMode = settings.AutostartMode;
    HotKey1.HotKey = LoadHotKeySetting(*IniFile);

    // Registered whatever "Aktiv" says: the key stays ours while the program runs.
    // A start that ends at once takes none: when starts overlap, it could hold the
    // keys just as the instance that keeps running registers them.
    // A refusal is told in the tooltip; the atom alone cannot tell it (it may be 0).
    if (!P_.Application.TerminateRequested()) {
        const std::size_t registered = P_.HotKeyManager1.Entries().size();
        P_.HotKeyManager1.RegisterHotKeyCode(HotKey1.HotKey);
        HotKeyTaken_ = P_.HotKeyManager1.Entries().size() == registered;
    }

    PopupMenu1.SetChecked(MenuItemId::Sound1, SoundEnabled);
    // The click handler flips the mark back and applies the loaded state.
    PopupMenu1.SetChecked(MenuItemId::Aktiv1, !ActiveEnabled);
    Aktiv1Click();

    // A refusal at the start is told, and the choice stays marked and stored:
    // an earlier run with more rights may have put it in force already.
    ApplyAutostart(AutostartMode, AutostartMode);
    PopupMenu1.SetChecked(RadioItemOfMode(AutostartMode), true);
}

void TKippF::HotKeyManager1HotKeyPressed(std::uint32_t HotKey, std::uint16_t /*Index*/) {
    if (HotKey == static_cast<std::uint32_t>(HotKey1.HotKey))
        ToggleTopMost(P_.Windows, SoundEnabled);
}

void TKippF::FormDestroy() {
    IniFile.reset();
    P_.HotKeyManager1.UnregisterAll();
}

void TKippF::Kippwerkbeenden1Click() {
    Close();
}

void TKippF::Sound1Click() {
    PopupMenu1.SetChecked(MenuItemId::Sound1, !PopupMenu1.Checked(MenuItemId::Sound1));
    SoundEnabled = PopupMenu1.Checked(MenuItemId::Sound1);
}

void TKippF::Aktiv1Click() {
    PopupMenu1.SetChecked(MenuItemId::Aktiv1, !PopupMenu1.Checked(MenuItemId::Aktiv1));
    if (PopupMenu1.Checked(MenuItemId::Aktiv1)) {
        ActiveEnabled = true;
        P_.HotKeyManager1.OnHotKeyPressed = [this](std::uint32_t code, std::uint16_t index) {
            HotKeyManager1HotKeyPressed(code, index);
        };
        ShowHint();
    } else {
        ActiveEnabled = false;
        P_.HotKeyManager1.OnHotKeyPressed = nullptr;
        ShowHint();
    }
}

void TKippF::AutostartClick(MenuItemId Sender) {
    const std::uint8_t mode = ModeOfRadioItem(Sender);
    if (ApplyAutostart(mode, AutostartMode)) AutostartMode = mode;
    // The mark shows the mode in force; after a refusal, the one before.
    PopupMenu1.SetChecked(RadioItemOfMode(AutostartMode), true);
}

void TKippF::FormClose() {
    SaveSettingsFile();
}

bool TKippF::SaveSettingsFile() {
    if (!IniFile) return false;
    const bool saved = SaveSettings(*IniFile, {SoundEnabled, ActiveEnabled, AutostartMode});
    if (!saved && !SaveFailed_)
        P_.CoolTrayIcon1.ShowMessage(P_.Application.Title,
                                     "Die Einstellungen konnten nicht gespeichert werden: " +
                                         IniFile->FileName() + " ist nicht beschreibbar.");
    SaveFailed_ = !saved;
    return saved;
}

std::intptr_t TKippF::FormQueryEndSession() {
    Close();
    return 1;
}

void TKippF::Close() {
    FormClose();
    P_.Application.Terminate();
}

void TKippF::MenuClick(MenuItemId item) {
    switch (item) {
        case MenuItemId::Aktiv1:
            Aktiv1Click();
            break;
        case MenuItemId::Sound1:
            Sound1Click();
            break;
        case MenuItemId::Autostart0:
        case MenuItemId::Autostart1:
        case MenuItemId::Autostart2:
            AutostartClick(item);
            break;
        case MenuItemId::Kippwerkbeenden1:
            Kippwerkbeenden1Click();
            break;
        case MenuItemId::N1:
        case MenuItemId::N2:
            break;
    }
}

void TKippF::ShowHint() {
    std::string hint = P_.Application.Title + (ActiveEnabled ? " - Aktiv" : " - Inaktiv");
    if (HotKeyTaken_) {
        const std::string combination =
            P_.LocalizedHotKeyText ? P_.LocalizedHotKeyText(HotKey1.HotKey) : std::string();
        hint += "\n" + combination + " ist bereits belegt";
    }
    P_.CoolTrayIcon1.SetHint(CutToCharacters(hint, kMaxHintLength));
}

bool TKippF::ApplyAutostart(std::uint8_t mode, std::uint8_t modeBefore) {
    if (ApplyAutostartMode(P_.Autostart, mode, P_.Application.Title, P_.AutostartCommand()))
        return true;
    std::string text = Quoted(PopupMenu1.Item(RadioItemOfMode(mode)).Caption) +
                       " war nicht möglich: keine Schreibrechte für " +
                       P_.Autostart.Location(mode == 2) + ".";
    if (mode != modeBefore)
        text +=
            " Es bleibt bei " + Quoted(PopupMenu1.Item(RadioItemOfMode(modeBefore)).Caption) + ".";
    P_.CoolTrayIcon1.ShowMessage(P_.Application.Title, text);
    return false;
}

}  // namespace kippwerk
