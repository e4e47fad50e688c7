/*
 * Turns the set of registered hotkeys into one KWin script and keeps the two in step through
 * callbacks. RegisterHotKey and UnregisterHotKey change the map and call Reload, which loads a
 * script for the whole set, or unloads it when the set is empty. Reloaded then has dropped actions
 * forgotten and, unless another change is queued, lets AskGrants ask about new registrations.
 * Reloading_, ReloadAgain_ and Open_ keep these steps in order, and Settle waits on them.
 */
#include "KWinHotKeyPlatform.h"

#include <fstream>
#include <iostream>
#include <memory>
#include <utility>

#include "HotKeyCode.h"
#include "KippwerkScript.h"
#include "SessionBusCall.h"
#include "ShortcutService.h"

namespace kippwerk {
namespace {

QString PluginName() {
    return QString::fromLatin1(kKWinScriptPluginName.data(),
                               static_cast<qsizetype>(kKWinScriptPluginName.size()));
}

// Tells what stops a shortcut that did not get its keys.
void TellRefusal(KWinShortcutGrant grant, const std::string& keys) {
    switch (grant) {
        case KWinShortcutGrant::Granted:
            break;
        case KWinShortcutGrant::Taken:
            std::cerr << "kippwerk: " << keys
                      << " ist in den Kurzbefehlen des Systems schon belegt\n";
            break;
        case KWinShortcutGrant::Unregistered:
            std::cerr << "kippwerk: KWin hat für " << keys << " keinen Kurzbefehl eingetragen\n";
            break;
        case KWinShortcutGrant::Unanswered:
            std::cerr << "kippwerk: der Kurzbefehl-Dienst des Systems antwortet nicht; ob " << keys
                      << " frei ist, bleibt offen\n";
            break;
    }
}

}  // namespace

KWinHotKeyPlatform::KWinHotKeyPlatform(KWinScripting& scripting, std::filesystem::path scriptFile,
                                       KWinCallee callee)
    : Scripting_(scripting), ScriptFile_(std::move(scriptFile)), Callee_(std::move(callee)) {}

// Releases made while a reload runs merge into one. With three registrations and no reload
// running, the first release loads a script for the other two; while that is unanswered, the next
// two releases just set ReloadAgain_, and the second reload finds the map empty and unloads.
KWinHotKeyPlatform::~KWinHotKeyPlatform() {
    while (!Registrations_.empty()) UnregisterHotKey(Registrations_.begin()->first);
    Settle(std::chrono::seconds(5));
}

bool KWinHotKeyPlatform::RegisterHotKey(std::uint16_t id, std::uint16_t modifiers,
                                        std::uint16_t virtualKey) {
    const auto keys = KWinKeySequence(modifiers, virtualKey);
    // Keys without a KWin sequence and ids already in use are turned down before anything changes.
    if (!keys || Registrations_.contains(id)) return false;
    const std::uint32_t code = HotKeyCodeFromMessage(HotKeyMessageLParam(modifiers, virtualKey));
    const KWinShortcut shortcut{KWinShortcutName(code), *keys};
    // A name given up a moment ago and wanted again is no longer to be forgotten.
    std::erase(Forget_, QString::fromStdString(shortcut.Name));
    Registrations_[id] = {modifiers, virtualKey, shortcut};
    Reload();
    return true;
}

bool KWinHotKeyPlatform::UnregisterHotKey(std::uint16_t id) {
    const auto found = Registrations_.find(id);
    if (found == Registrations_.end()) return false;
    // The system keeps the keys of a gone script's action from every other
    // program; they are free again once Kippwerk lets go, as on X11.
    Forget_.push_back(QString::fromStdString(found->second.Shortcut.Name));
    Registrations_.erase(found);
    Reload();
    return true;
}

bool KWinHotKeyPlatform::Pressed(const std::string& name) {
    for (const auto& [id, registration] : Registrations_) {
        if (registration.Shortcut.Name != name) continue;
        ReportPress(id, registration.Modifiers, registration.VirtualKey);
        return true;
    }
    return false;
}

// The new KWin has not loaded the script, so Loaded_ drops to false; clearing Asked makes
// AskGrants ask for every registration again after the load.
void KWinHotKeyPlatform::KWinRestarted() {
    Loaded_ = false;
    for (auto& [id, registration] : Registrations_) registration.Asked = false;
    if (!Registrations_.empty()) Reload();
}

// Both conditions are needed, as grants are still awaited after Reloading_ is cleared. The step
// that clears it raises Open_ before it returns to the loop, so no false settled state shows
// between them.
bool KWinHotKeyPlatform::Settle(std::chrono::milliseconds timeout) {
    return RunLoopUntil([this] { return !Reloading_ && Open_ == 0; }, timeout);
}

void KWinHotKeyPlatform::Reload() {
    if (Reloading_) {
        ReloadAgain_ = true;
        return;
    }
    Reloading_ = true;
    ReloadAgain_ = false;
    // This reload takes the names collected so far; those dropped while it runs gather in Forget_
    // for the next one.
    auto forget = std::exchange(Forget_, {});
    if (Registrations_.empty()) {
        // Never the script of another instance, which this one did not load.
        if (!Loaded_) return Reloaded(true, std::move(forget));
        Scripting_.Unload(
            PluginName(), &Calls_, [this, forget = std::move(forget)](bool unloaded) mutable {
                // A failed unload leaves Loaded_ true, so a later reload with no registrations
                // tries again.
                Loaded_ = !unloaded;
                if (!unloaded) std::cerr << "kippwerk: das KWin-Skript ließ sich nicht entladen\n";
                std::error_code ignored;
                std::filesystem::remove(ScriptFile_, ignored);
                Reloaded(unloaded, std::move(forget));
            });
        return;
    }
    std::vector<KWinShortcut> shortcuts;
    for (const auto& [id, registration] : Registrations_)
        shortcuts.push_back(registration.Shortcut);
    {
        std::ofstream file(ScriptFile_, std::ios::binary | std::ios::trunc);
        file << KippwerkScriptText(Scripting_.Generation(), shortcuts, Callee_);
        // The flush brings buffered write errors to light here; the end of the block closes the
        // file before KWin is given its path.
        if (!file.flush()) {
            std::cerr << "kippwerk: " << ScriptFile_ << " lässt sich nicht schreiben\n";
            return Reloaded(false, std::move(forget));
        }
    }
    // Set before the answer, because a load that failed or was not answered may still have left a
    // script to unload later.
    Loaded_ = true;
    Scripting_.Load(QString::fromStdString(ScriptFile_.string()), PluginName(), &Calls_,
                    [this, forget = std::move(forget)](std::optional<QString> error) mutable {
                        if (error) std::cerr << "kippwerk: " << error->toStdString() << "\n";
                        Reloaded(!error, std::move(forget));
                    });
}

void KWinHotKeyPlatform::Reloaded(bool loaded, std::vector<QString> forget) {
    // The next script is loaded only once the service forgot these actions,
    // so that an action wanted again asks for its keys afresh.
    auto next = [this, loaded] {
        Reloading_ = false;
        // A queued change goes first: grants are asked, or losses told, after the last reload in
        // the row.
        if (ReloadAgain_) return Reload();
        if (loaded) return AskGrants();
        // Without the script no registration holds its keys.
        std::vector<std::uint16_t> lost;
        for (const auto& [id, registration] : Registrations_) lost.push_back(id);
        // Told once the list is no longer walked: the handler may release registrations.
        if (OnGrabLost)
            for (const std::uint16_t id : lost) OnGrabLost(id);
    };
    if (forget.empty()) return next();
    // The callbacks share this countdown. With two names Open_ rises by 2; the first answer brings
    // the count to 1, the second to 0, which runs next.
    auto left = std::make_shared<std::size_t>(forget.size());
    Open_ += static_cast<int>(forget.size());
    for (const QString& action : forget)
        ForgetKWinAction(action, &Calls_, [this, left, next] {
            --Open_;
            if (--*left == 0) next();
        });
}

void KWinHotKeyPlatform::AskGrants() {
    for (auto& [id, registration] : Registrations_) {
        if (registration.Asked) continue;
        registration.Asked = true;
        ++Open_;
        AwaitKWinActionGrant(
            QString::fromStdString(registration.Shortcut.Name), &Calls_,
            [this, id, name = registration.Shortcut.Name,
             keys = registration.Shortcut.Keys](KWinShortcutGrant grant) {
                --Open_;
                // The id may have been registered anew under another name while the answer was on
                // its way, so the name is compared too.
                const auto found = Registrations_.find(id);
                // Given up meanwhile: nothing left to tell.
                if (found == Registrations_.end() || found->second.Shortcut.Name != name) return;
                if (grant == KWinShortcutGrant::Granted) {
                    if (OnGranted) OnGranted(id);
                    return;
                }
                // A refused registration stays in the map and the script until UnregisterHotKey.
                // Asked stays set, so it is not asked about again unless KWin restarts.
                TellRefusal(grant, keys);
                if (OnGrabLost) OnGrabLost(id);
            });
    }
}

}  // namespace kippwerk
