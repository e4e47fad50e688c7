#include "KWinHotKeyPlatform.h"

#include <fstream>
#include <iostream>

#include "HotKeyCode.h"
#include "KippwerkScript.h"
#include "ShortcutService.h"

namespace kippwerk {
namespace {

QString PluginName() {
    return QString::fromLatin1(kKWinScriptPluginName.data(),
                               static_cast<qsizetype>(kKWinScriptPluginName.size()));
}

// Whether the loaded script's shortcut got its keys; what stops it is told.
bool Granted(const KWinShortcut& shortcut) {
    const auto grant = AwaitKWinActionGrant(QString::fromStdString(shortcut.Name));
    switch (grant) {
        case KWinShortcutGrant::Granted:
            return true;
        case KWinShortcutGrant::Taken:
            std::cerr << "kippwerk: " << shortcut.Keys
                      << " ist in den Kurzbefehlen des Systems schon belegt\n";
            break;
        case KWinShortcutGrant::Unregistered:
            std::cerr << "kippwerk: KWin hat für " << shortcut.Keys
                      << " keinen Kurzbefehl eingetragen\n";
            break;
        case KWinShortcutGrant::Unanswered:
            std::cerr << "kippwerk: der Kurzbefehl-Dienst des Systems antwortet nicht; ob "
                      << shortcut.Keys << " frei ist, bleibt offen\n";
            break;
    }
    return false;
}

}  // namespace

KWinHotKeyPlatform::KWinHotKeyPlatform(KWinScripting& scripting, std::filesystem::path scriptFile,
                                       KWinCallee callee)
    : Scripting_(scripting), ScriptFile_(std::move(scriptFile)), Callee_(std::move(callee)) {}

KWinHotKeyPlatform::~KWinHotKeyPlatform() {
    while (!Registrations_.empty()) UnregisterHotKey(Registrations_.begin()->first);
}

bool KWinHotKeyPlatform::RegisterHotKey(std::uint16_t id, std::uint16_t modifiers,
                                        std::uint16_t virtualKey) {
    const auto keys = KWinKeySequence(modifiers, virtualKey);
    if (!keys || Registrations_.contains(id)) return false;
    const std::uint32_t code = HotKeyCodeFromMessage(HotKeyMessageLParam(modifiers, virtualKey));
    const KWinShortcut shortcut{KWinShortcutName(code), *keys};
    Registrations_[id] = {modifiers, virtualKey, shortcut};
    if (Reload() && Granted(shortcut)) return true;
    Registrations_.erase(id);
    Reload();
    // The service keeps the action with no keys and would hand it none again.
    ForgetKWinAction(QString::fromStdString(shortcut.Name));
    return false;
}

bool KWinHotKeyPlatform::UnregisterHotKey(std::uint16_t id) {
    const auto found = Registrations_.find(id);
    if (found == Registrations_.end()) return false;
    const QString name = QString::fromStdString(found->second.Shortcut.Name);
    Registrations_.erase(found);
    if (!Reload()) return false;
    // The system keeps the keys of a gone script's action from every other
    // program; they are free again once Kippwerk lets go, as on X11.
    ForgetKWinAction(name);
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

bool KWinHotKeyPlatform::Reload() {
    if (Registrations_.empty()) {
        // Never the script of another instance, which this one did not load.
        if (!Loaded_) return true;
        const bool unloaded = Scripting_.Unload(PluginName());
        Loaded_ = !unloaded;
        if (!unloaded) std::cerr << "kippwerk: das KWin-Skript ließ sich nicht entladen\n";
        std::error_code ignored;
        std::filesystem::remove(ScriptFile_, ignored);
        return unloaded;
    }
    std::vector<KWinShortcut> shortcuts;
    for (const auto& [id, registration] : Registrations_)
        shortcuts.push_back(registration.Shortcut);
    {
        std::ofstream file(ScriptFile_, std::ios::binary | std::ios::trunc);
        file << KippwerkScriptText(Scripting_.Generation(), shortcuts, Callee_);
        if (!file.flush()) {
            std::cerr << "kippwerk: " << ScriptFile_ << " lässt sich nicht schreiben\n";
            return false;
        }
    }
    Loaded_ = true;
    if (const auto error =
            Scripting_.Load(QString::fromStdString(ScriptFile_.string()), PluginName())) {
        std::cerr << "kippwerk: " << error->toStdString() << "\n";
        return false;
    }
    return true;
}

}  // namespace kippwerk
