/*
 * Connects the settings file, tray menu, hotkey, window rules and autostart entry, and keeps the
 * tooltip in step with them. FormCreate loads the settings first and applies them through the same
 * click handler that the menu uses; MenuClick later routes clicks and saves what they changed.
 * Hotkey trouble lives in HotKeyTaken_ and GrantAwaited_: TakeHotKey sets them, SyncRetryTimer
 * starts or stops the timer to match, and ShowHint turns them into text. Code that changes one of
 * these flags therefore has to call the other two afterwards. Window events pass straight to the
 * rule keeper, which exists just where the platform supplies RuledWindows.
 */
#include "KippForm.h"

#include "HotKeySetting.h"
#include "RulesMenu.h"
#include "Settings.h"

namespace kippwerk {

namespace {

// A mode other than 1 or 2, as a settings file might hold, marks Autostart0; ModeOfRadioItem maps
// the items back the same way.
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

// Cuts after the last separator of either kind, so "a/b\c.ini" gives "c.ini"; a path with none
// comes back whole.
std::string FileNameOf(const std::string& path) {
    const auto separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

}  // namespace

void TKippF::FormCreate() {
    IniFile = std::make_unique<TIniFile>(P_.OpenSettings(P_.Application.Title));
    const TSettings settings = LoadSettings(*IniFile);
    SettingsUnreadable_ = IniFile->Unreadable();
    if (SettingsUnreadable_) {
        // Recorded because ShowHint, reached below through Aktiv1Click, lists the same cause among
        // its notices, and this message has already told it.
        Notices_.Told(NoticeCause::UnreadableSettings);
        Tell("Die Einstellungen in " + IniFile->FileName() +
             " sind nicht lesbar; es gelten die Voreinstellungen.");
    }
    SoundEnabled = settings.SoundEnabled;
    ActiveEnabled = settings.ActiveEnabled;
    AutostartMode = settings.AutostartMode;
    const HotKeyChoice choice = LoadHotKeySetting(*IniFile, P_.CharacterKey);
    // The key to use and the text that could not be read are kept side by side, so
    // KeyboardLayoutChanged can parse that text again under another layout.
    HotKey1.HotKey = choice.HotKey;
    UnreadableHotKey_ = choice.Unreadable;
    if (P_.RuledWindows) {
        Rules_ = TWindowRules(P_.ProgramNames);
        Rules_.Load(*IniFile);
        Keeper_.emplace(*P_.RuledWindows, Rules_);
        // Rules written by hand would be kept in silence, to no effect.
        TellRulesWithoutEffect();
    }

    // Registered whatever "Aktiv" says: the key stays ours while the program runs.
    // A start that ends at once takes none: when starts overlap, it could hold the
    // keys just as the instance that keeps running registers them.
    HotKeyWanted_ = !P_.Application.TerminateRequested();
    // Comes before Aktiv1Click, whose ShowHint already has to know whether the keys were refused.
    if (HotKeyWanted_) TakeHotKey();

    PopupMenu1.SetChecked(MenuItemId::Sound1, SoundEnabled);
    // The click handler flips the mark back and applies the loaded state.
    PopupMenu1.SetChecked(MenuItemId::Aktiv1, !ActiveEnabled);
    // While this is set, Aktiv1Click neither tries a refused hotkey a second time nor switches the
    // keeper on; ApplyAll below does the keeper's first pass instead.
    Creating_ = true;
    Aktiv1Click();
    Creating_ = false;
    // Follows Aktiv1Click so that a stored "off" has already reached the keeper through
    // SetActive(false).
    if (Keeper_) Keeper_->ApplyAll();

    // Only a stored choice is applied: without one, a first start would undo
    // an entry that someone else (an administrator, the desktop) put there.
    // A refusal at the start is told, and the choice stays marked and stored:
    // an earlier run with more rights may have put it in force already.
    if (settings.AutostartStored) {
        // The same mode is passed twice on failure, which makes TellAutostartFailure leave out its
        // sentence about the mode that stays.
        if (const auto failure = ApplyStoredAutostartMode(
                P_.Autostart, AutostartMode, P_.Application.Title, P_.AutostartCommand()))
            TellAutostartFailure(*failure, AutostartMode, AutostartMode);
    } else {
        // With nothing stored, the menu mark follows whatever entry is found in force, and nothing
        // is written to the autostart stores.
        AutostartMode =
            AutostartModeInForce(P_.Autostart, P_.Application.Title, P_.AutostartCommand());
    }
    PopupMenu1.SetChecked(RadioItemOfMode(AutostartMode), true);
    SyncRetryTimer();
}

void TKippF::HotKeyManager1HotKeyPressed(std::uint32_t HotKey, std::uint16_t /*Index*/) {
    // Compares with the code now in force, so a press that arrives for another code, such as one
    // replaced in KeyboardLayoutChanged, flips nothing.
    if (HotKey != static_cast<std::uint32_t>(HotKey1.HotKey)) return;
    const auto change = ToggleTopMost(P_.Windows, SoundEnabled);
    // The flip goes to the keeper as the user's own decision, with the window and its new state,
    // and only if ToggleTopMost reports a change.
    if (change && Keeper_) Keeper_->UserSet(change->Window, change->TopMost);
}

// The flags are cleared first: SyncRetryTimer then stops a running timer, and a late HotKeyLost
// returns early instead of starting it again. Once IniFile is gone, SaveSettingsFile returns false
// without writing.
void TKippF::FormDestroy() {
    HotKeyWanted_ = false;
    HotKeyTaken_ = false;
    GrantAwaited_ = false;
    SyncRetryTimer();
    IniFile.reset();
    P_.HotKeyManager1.UnregisterAll();
}

void TKippF::Kippwerkbeenden1Click() {
    Close();
}

// The menu mark is flipped first and the field copied from it, so both must agree beforehand.
// Saving is left to MenuClick, because SettingsFileChanged uses this handler too and must not
// write the file back.
void TKippF::Sound1Click() {
    PopupMenu1.SetChecked(MenuItemId::Sound1, !PopupMenu1.Checked(MenuItemId::Sound1));
    SoundEnabled = PopupMenu1.Checked(MenuItemId::Sound1);
}

// Flips the mark, then applies it. Switching off removes the press handler and quiets the keeper,
// but leaves the hotkey registered, so switching on normally needs no new registration.
void TKippF::Aktiv1Click() {
    PopupMenu1.SetChecked(MenuItemId::Aktiv1, !PopupMenu1.Checked(MenuItemId::Aktiv1));
    if (PopupMenu1.Checked(MenuItemId::Aktiv1)) {
        ActiveEnabled = true;
        if (Keeper_ && !Creating_) Keeper_->SetActive(true);
        P_.HotKeyManager1.OnHotKeyPressed = [this](std::uint32_t code, std::uint16_t index) {
            HotKeyManager1HotKeyPressed(code, index);
        };
        // Switching on is the user's way to say "try again": the other program may have ended.
        if (HotKeyTaken_ && !Creating_) {
            TakeHotKey();
            SyncRetryTimer();
        }
        // Shown after the retry above, so the tooltip reports its result and not the earlier
        // refusal.
        ShowHint();
    } else {
        ActiveEnabled = false;
        if (Keeper_) Keeper_->SetActive(false);
        P_.HotKeyManager1.OnHotKeyPressed = nullptr;
        ShowHint();
    }
}

void TKippF::AutostartClick(MenuItemId Sender) {
    const std::uint8_t mode = ModeOfRadioItem(Sender);
    // Fetched once, so the attempt and the check of what is in force afterwards use the same
    // command.
    const std::string command = P_.AutostartCommand();
    if (const auto failure =
            ApplyAutostartMode(P_.Autostart, mode, P_.Application.Title, command)) {
        // The mark shows the mode that the stores still put in force.
        const std::uint8_t inForce =
            AutostartModeInForce(P_.Autostart, P_.Application.Title, command);
        TellAutostartFailure(*failure, mode, inForce);
        AutostartMode = inForce;
    } else {
        AutostartMode = mode;
    }
    // Set after a refusal as well, to move the mark back: if mode 2 is refused while 1 is in
    // force, Autostart1 is marked and MenuClick then saves 1.
    PopupMenu1.SetChecked(RadioItemOfMode(AutostartMode), true);
}

void TKippF::FormClose() {
    SaveSettingsFile();
}

bool TKippF::SaveSettingsFile() {
    if (!IniFile) return false;
    // The hotkey is not among the values passed here; an unreadable one is kept in
    // UnreadableHotKey_ and shown to the user instead.
    const WriteResult result = SaveSettings(*IniFile, {SoundEnabled, ActiveEnabled, AutostartMode});
    TellSaveResult(result);
    return result == WriteResult::Written;
}

std::intptr_t TKippF::FormQueryEndSession() {
    Close();
    return 1;
}

void TKippF::RetryTimer1Timer() {
    if (HotKeyTaken_) {
        TakeHotKey();
        // A retry that is refused again changes nothing in the tooltip, so it is redrawn only on
        // success. SyncRetryTimer then stops the timer, or lets it run on for the next tick.
        if (!HotKeyTaken_) ShowHint();
    }
    SyncRetryTimer();
}

void TKippF::HotKeyLost() {
    // Ignored when no hotkey is wanted, or when the loss is already known and the timer is running
    // for it.
    if (!HotKeyWanted_ || HotKeyTaken_) return;
    // Clears the entry of the lost key, so that the next TakeHotKey registers afresh and can judge
    // the outcome by the growth of the list.
    P_.HotKeyManager1.UnregisterAll();
    HotKeyTaken_ = true;
    GrantAwaited_ = false;
    SyncRetryTimer();
    ShowHint();
}

void TKippF::HotKeyGranted() {
    // Without a wait, no notice depends on this grant. Otherwise clearing the flag lets
    // LastingNotices drop the HotKeyTaken notice, so a later refusal counts as new.
    if (!GrantAwaited_) return;
    GrantAwaited_ = false;
    ShowHint();
}

void TKippF::WayNotice(std::optional<std::string> line, const std::optional<std::string>& message) {
    if (message) {
        // Must precede ShowHint below, which would otherwise offer the line of the same cause as a
        // notice not yet told.
        Notices_.Told(NoticeCause::Way);
        Tell(*message);
    }
    // An unchanged line, including none before and none now, needs no new tooltip; a message has
    // been sent by then regardless.
    if (line == WayNotice_) return;
    WayNotice_ = std::move(line);
    ShowHint();
}

void TKippF::Tell(const std::string& text, MessageKind kind) {
    P_.CoolTrayIcon1.ShowMessage(P_.Application.Title, text, kind);
}

void TKippF::TrayHostPresent(bool present) {
    TellAll(Notices_.HostPresent(present));
}

void TKippF::TellAll(const std::vector<std::string>& texts) {
    for (const std::string& text : texts) Tell(text);
}

void TKippF::KeyboardLayoutChanged() {
    if (UnreadableHotKey_) {
        if (const auto code = ParseHotKeySetting(*UnreadableHotKey_, P_.CharacterKey)) {
            UnreadableHotKey_.reset();
            HotKey1.HotKey = *code;
            if (HotKeyWanted_) {
                // The key used in place of the unreadable one has to go first, or both would stay
                // registered.
                P_.HotKeyManager1.UnregisterAll();
                TakeHotKey();
                SyncRetryTimer();
            }
        }
    }
    // Runs even if no value was read again, since the same hotkey code can have another name in
    // the new layout.
    ShowHint();
}

// Compares the file with the state in force and acts on differences alone. Sound, "Aktiv" and the
// rules are followed; an edited autostart mode or hotkey is not taken up here.
void TKippF::SettingsFileChanged() {
    if (!IniFile) return;
    const TSettings settings = LoadSettings(*IniFile);
    // What is in force stays: the file holds nothing to follow, and the next
    // save from the menu writes it anew.
    if (IniFile->Unreadable() || IniFile->Missing()) return;
    // Starts as true if the file was unreadable until now, because the tooltip still carries that
    // line and has to lose it.
    bool hintChanged = SettingsUnreadable_;
    SettingsUnreadable_ = false;
    // The file says so already: nothing is saved.
    if (settings.SoundEnabled != SoundEnabled) Sound1Click();
    if (settings.ActiveEnabled != ActiveEnabled) {
        // The handler toggles, which is enough here: two booleans that differ are equal after one
        // flip.
        Aktiv1Click();
        hintChanged = false;  // shown there
    }
    if (Keeper_) {
        // Load overwrites Rules_ in place, so the old rules are copied first for the comparison
        // and for the keeper. Unreadable lines found here need a ShowHint of their own, even if
        // Aktiv1Click has just shown one.
        const TWindowRules before = Rules_;
        Rules_.Load(*IniFile);
        if (!Rules_.SameAs(before)) {
            Keeper_->RulesChanged(before);
            hintChanged = hintChanged || Rules_.UnreadableLines() != before.UnreadableLines();
            TellRulesWithoutEffect();
        }
    }
    if (hintChanged) ShowHint();
}

// Needs P_.RuledWindows to be set; both callers make sure of it, one by testing it and the other
// by testing Keeper_, which is created only with it.
void TKippF::TellRulesWithoutEffect() {
    // Rules written by hand would be kept in silence, to no effect.
    if (NoAboveTold_ || Rules_.Count() == 0 || P_.RuledWindows->KeepsAbove()) return;
    NoAboveTold_ = true;
    Tell(std::string("Die Regeln wirken hier nicht: ") + kNoAboveLine + ".");
}

void TKippF::Close() {
    FormClose();
    P_.Application.Terminate();
}

// The items for "Aktiv", sound and autostart save right after their handler. The exit item saves
// through Close, and a rule is written by ProgramRuleClick itself.
void TKippF::MenuClick(MenuItemId item, std::size_t index) {
    switch (item) {
        case MenuItemId::Aktiv1:
            Aktiv1Click();
            SaveSettingsFile();
            break;
        case MenuItemId::Sound1:
            Sound1Click();
            SaveSettingsFile();
            break;
        case MenuItemId::Autostart0:
        case MenuItemId::Autostart1:
        case MenuItemId::Autostart2:
            AutostartClick(item);
            SaveSettingsFile();
            break;
        case MenuItemId::Kippwerkbeenden1:
            Kippwerkbeenden1Click();
            break;
        case MenuItemId::ProgramRule:
            ProgramRuleClick();
            break;
        case MenuItemId::OnTopWindow:
            // The index refers to the list made when the menu opened; one beyond its end is
            // ignored.
            if (index < MenuOnTop_.size()) TakeDown(MenuOnTop_[index].Window);
            break;
        case MenuItemId::AllDown:
            // Walks the list from the menu's opening, which TakeDown does not alter, so a window
            // put up since then is left alone.
            for (const RuledWindow& window : MenuOnTop_) TakeDown(window.Window);
            break;
        case MenuItemId::N1:
        case MenuItemId::N2:
        case MenuItemId::N3:
        case MenuItemId::N4:
        case MenuItemId::OnTop:
        case MenuItemId::OnTopNone:
        case MenuItemId::NoAbove:
            break;
    }
}

// Takes a snapshot of the foreground window and the windows on top, and builds the menu head from
// it. Later clicks act on this snapshot, so MenuOnTop_ has to keep the order that the items were
// made from until the next opening.
void TKippF::MenuOpening(WindowHandle foreground) {
    if (!P_.RuledWindows) return;
    MenuForeground_.reset();
    MenuOnTop_.clear();
    if (foreground != 0) MenuForeground_ = P_.RuledWindows->Describe(foreground);
    for (RuledWindow& window : P_.RuledWindows->ApplicationWindows())
        if (window.Above) MenuOnTop_.push_back(std::move(window));
    PopupMenu1.SetHead(
        RulesMenuItems(MenuForeground_, MenuOnTop_, Rules_, P_.RuledWindows->KeepsAbove()));
}

void TKippF::WindowAppeared(WindowHandle window) {
    if (Keeper_) Keeper_->WindowAppeared(window);
}

void TKippF::WindowActivated(WindowHandle window) {
    if (Keeper_) Keeper_->WindowActivated(window);
}

void TKippF::WindowTitleChanged(WindowHandle window) {
    if (Keeper_) Keeper_->TitleChanged(window);
}

void TKippF::WindowClosed(WindowHandle window) {
    if (Keeper_) Keeper_->WindowClosed(window);
}

void TKippF::WindowAboveChanged(WindowHandle window, bool above) {
    if (Keeper_) Keeper_->AboveChanged(window, above);
}

// Works as a switch for the program that was in the foreground when the menu opened: an existing
// program rule is removed, a missing one is added.
void TKippF::ProgramRuleClick() {
    if (!Keeper_ || !MenuForeground_ || !IniFile || !P_.RuledWindows->KeepsAbove()) return;
    const std::string program = MenuForeground_->Program;
    if (Rules_.HasProgramRule(program)) {
        // The rule goes before the loop, so that Matches judges each window by the remaining rules
        // alone.
        TellSaveResult(Rules_.Remove(*IniFile, program));
        for (const RuledWindow& window : P_.RuledWindows->ApplicationWindows())
            // A window a title pattern still keeps stays up.
            if (window.Above && Rules_.SameProgram(window.Program, program) &&
                !Rules_.Matches(window.Program, window.Title))
                P_.RuledWindows->SetAbove(window.Window, false);
        return;
    }
    TellSaveResult(Rules_.Add(*IniFile, program));
    // The window the rule was made for goes up even while "Aktiv" is off: the
    // user asked for it by name.
    Keeper_->RuleMade(program);
    // Above is the state from the menu's opening. The window is raised directly only if it was not
    // up then and the keeper is off; with an active keeper, RuleMade is the only call.
    if (!MenuForeground_->Above && !Keeper_->Active())
        P_.RuledWindows->SetAbove(MenuForeground_->Window, true);
}

void TKippF::TakeDown(WindowHandle window) {
    if (!P_.RuledWindows) return;
    // The keeper learns of the user's choice only when SetAbove returns true, so a request that
    // fails leaves its record as it was.
    if (P_.RuledWindows->SetAbove(window, false) && Keeper_) Keeper_->UserSet(window, false);
}

// Shared by settings and rules, so a refusal of one silences the next refusal of the other. Of the
// results refused, refused, written, refused, the first and the last are told.
void TKippF::TellSaveResult(WriteResult result) {
    const bool saved = result == WriteResult::Written;
    if (!saved && !SaveFailed_ && IniFile)
        Tell("Die Einstellungen konnten nicht gespeichert werden: " +
             SaveFailureText(result, IniFile->FileName()) + ".");
    SaveFailed_ = !saved;
}

void TKippF::ShowHint() {
    // Filled by position, so the values must stay in the order of TrayHintState's fields.
    TrayHintState state{P_.Application.Title, ActiveEnabled, {},        UnreadableHotKey_,
                        HotKeyTaken_,         std::nullopt,  WayNotice_};
    state.UnreadableRules = Rules_.UnreadableLines();
    if (SettingsUnreadable_ && IniFile)
        state.UnreadableSettingsFile = FileNameOf(IniFile->FileName());
    // The key names are looked up only if the hint has trouble with the hotkey to report.
    if ((HotKeyTaken_ || UnreadableHotKey_) && P_.LocalizedHotKeyText)
        state.Combination = P_.LocalizedHotKeyText(HotKey1.HotKey);
    P_.CoolTrayIcon1.SetHint(TrayHint(state));
    TellAll(Notices_.Show(LastingNotices()));
}

std::vector<Notice> TKippF::LastingNotices() const {
    std::vector<Notice> notices;
    // The fixed name stands in when IniFile is not there, as after FormDestroy.
    const std::string file = IniFile ? IniFile->FileName() : std::string("Kippwerk.ini");
    const auto combination = [this] {
        return P_.LocalizedHotKeyText ? P_.LocalizedHotKeyText(HotKey1.HotKey) : std::string();
    };
    if (WayNotice_) notices.push_back({NoticeCause::Way, *WayNotice_ + "."});
    if (SettingsUnreadable_)
        notices.push_back({NoticeCause::UnreadableSettings,
                           "Die Einstellungen in " + file +
                               " sind nicht lesbar; es gelten die Voreinstellungen."});
    if (UnreadableHotKey_)
        notices.push_back({NoticeCause::UnreadableHotKey, "HotKey=" + *UnreadableHotKey_ + " in " +
                                                              file + " ist nicht lesbar; es gilt " +
                                                              combination() + "."});
    // A pending grant still counts as taken. Otherwise each retry on a platform that answers later
    // would withdraw the notice and, on the next refusal, bring it back as news.
    if (HotKeyTaken_ || GrantAwaited_)
        notices.push_back({NoticeCause::HotKeyTaken,
                           combination() +
                               " ist bereits belegt: ein anderes Programm hält diese Tasten. "
                               "Kippwerk versucht es weiter; eine andere Kombination wählt "
                               "eine Zeile wie HotKey=Ctrl+Alt+Y in " +
                               file + "."});
    // A single bad line is quoted in full, while three of them give "3 Regeln in" and the file
    // name.
    if (const auto& lines = Rules_.UnreadableLines(); lines.size() == 1)
        notices.push_back(
            {NoticeCause::UnreadableRules, "Die Regel „" + lines.front() + "“ in " + file +
                                               " ist nicht lesbar und wird übersprungen."});
    else if (!lines.empty())
        notices.push_back(
            {NoticeCause::UnreadableRules, std::to_string(lines.size()) + " Regeln in " + file +
                                               " sind nicht lesbar und werden übersprungen."});
    return notices;
}

// Tells success by the number of entries: from 0 to 1 the key is ours, still 0 means refused. A
// caller that replaces a held key has to unregister it first.
void TKippF::TakeHotKey() {
    // A refusal shows in the entries; the atom alone cannot tell it (it may be 0).
    const std::size_t registered = P_.HotKeyManager1.Entries().size();
    P_.HotKeyManager1.RegisterHotKeyCode(HotKey1.HotKey);
    // Read before the next line overwrites it. A retry accepted after a refusal sets GrantAwaited_
    // if the platform answers later; an accepted first attempt does not, and a refusal clears it.
    const bool wasTaken = HotKeyTaken_;
    HotKeyTaken_ = P_.HotKeyManager1.Entries().size() == registered;
    GrantAwaited_ = P_.HotKeyAnsweredLater && (wasTaken || GrantAwaited_) && !HotKeyTaken_;
}

// No timer at all while the hotkey is ours or not wanted.
void TKippF::SyncRetryTimer() {
    // RetryTimerRunning_ makes repeated calls harmless: a timer already running is not started
    // again, so its interval is not cut short or prolonged.
    if (HotKeyTaken_ && !RetryTimerRunning_) {
        P_.RetryTimer1.Start(P_.RetryInterval);
        RetryTimerRunning_ = true;
    } else if (!HotKeyTaken_ && RetryTimerRunning_) {
        P_.RetryTimer1.Stop();
        RetryTimerRunning_ = false;
    }
}

void TKippF::TellAutostartFailure(const AutostartFailure& failure, std::uint8_t mode,
                                  std::uint8_t inForce) {
    std::string text =
        Quoted(PopupMenu1.Item(RadioItemOfMode(mode)).Caption) + " war nicht möglich: " +
        AutostartFailureText(failure.Why, P_.Autostart.Location(failure.AllUsers)) + ".";
    // Only a differing mode gets the second sentence: with 2 refused and 0 in force, the text ends
    // by naming the caption of Autostart0.
    if (mode != inForce)
        text += " Es bleibt bei " + Quoted(PopupMenu1.Item(RadioItemOfMode(inForce)).Caption) + ".";
    Tell(text);
}

}  // namespace kippwerk
