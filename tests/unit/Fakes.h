/*
 * Replaces the hot keys, windows, settings, autostart, message loop, tray and timer of a real
 * system with plain containers in memory. A test sets public fields such as Refuse, Taken or
 * CanHide to choose how the platform behaves, runs the core, and then reads the recorded calls or
 * the resulting state. Nothing happens by itself: waits end when the test calls Settle, the
 * message loop returns at once, and timers never tick. The settings live in MemoryIni, outside the
 * store that reads and writes them, while the other fakes hold their own state.
 */
#pragma once
// Fakes of the platform interfaces that record what the core asks of them.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Application.h"
#include "AtomTable.h"
#include "Autostart.h"
#include "HotKeyManager.h"
#include "IniFile.h"
#include "KippForm.h"
#include "RuleKeeper.h"
#include "Timer.h"
#include "TopMost.h"

namespace kippwerk::testing {

// Taken holds the occupied combinations and Registered tells which id got which. A test that puts
// a combination into Taken alone plays another program that holds it.
class FakeHotKeyPlatform : public IHotKeyPlatform {
  public:
    std::uint16_t AddAtom(const std::string& name) override {
        Calls.push_back("AddAtom " + name);
        // A real AtomTable gives out the ids, so its own rules for adding and deleting names apply
        // here too.
        return Atoms.Add(name);
    }
    void DeleteAtom(std::uint16_t atom) override {
        Calls.push_back("DeleteAtom " + std::to_string(atom));
        Atoms.Delete(atom);
    }
    bool RegisterHotKey(std::uint16_t id, std::uint16_t modifiers, std::uint16_t key) override {
        Calls.push_back("Register " + std::to_string(id) + " " + std::to_string(modifiers) + " " +
                        std::to_string(key));
        const auto combination = std::make_pair(modifiers, key);
        // A refusal changes neither container, but the attempt is already in Calls.
        if (Taken.contains(combination)) return false;
        Taken.insert(combination);
        // This entry is the only way from an id back to its combination, so an id should be
        // unregistered before it is registered for another one.
        Registered[id] = combination;
        return true;
    }
    bool UnregisterHotKey(std::uint16_t id) override {
        Calls.push_back("Unregister " + std::to_string(id));
        auto it = Registered.find(id);
        if (it == Registered.end()) return false;
        // The combination is freed first, while the iterator is still valid; erasing the entry
        // from Registered ends it.
        Taken.erase(it->second);
        Registered.erase(it);
        return true;
    }
    std::intptr_t DefaultHandling(const TMessage& message) override {
        Calls.push_back("Default " + std::to_string(message.Msg));
        // The same result for each message, so a test can see whether the caller passed it on.
        return 77;
    }

    AtomTable Atoms;
    std::vector<std::string> Calls;
    std::set<std::pair<std::uint16_t, std::uint16_t>> Taken;  // held by anyone
    std::map<std::uint16_t, std::pair<std::uint16_t, std::uint16_t>> Registered;
};

class FakeWindowSystem : public IWindowSystem {
  public:
    WindowHandle GetForegroundWindow() override { return Foreground; }
    // A window not listed in Kinds is an ordinary application window, so tests enter just the
    // exceptions.
    WindowKind KindOf(WindowHandle window) override {
        const auto it = Kinds.find(window);
        return it == Kinds.end() ? WindowKind::Application : it->second;
    }
    bool IsTopMost(WindowHandle window) override { return TopMost.contains(window); }
    bool SetTopMost(WindowHandle window, bool topMost) override {
        Calls.push_back(std::string(topMost ? "TopMost " : "NoTopMost ") + std::to_string(window));
        // Refused after it was recorded and before the set is touched, so the window keeps its old
        // state.
        if (Refuse) return false;
        if (topMost)
            TopMost.insert(window);
        else
            TopMost.erase(window);
        return true;
    }
    // Without Deferred the interface's own handling answers. With it, the question is queued and
    // the state is compared when Settle runs, not now: if window 5 is put up and then down again
    // before Settle, the wait for "up" ends with false.
    void WhenSettled(WindowHandle window, bool topMost, std::function<void(bool)> done) override {
        if (!Deferred) return IWindowSystem::WhenSettled(window, topMost, std::move(done));
        Waiting.push_back([this, window, topMost, done = std::move(done)] {
            // With Ignored the answer is false although SetTopMost did change the set.
            done(!Ignored && TopMost.contains(window) == topMost);
        });
    }
    void Beep(BeepKind kind) override {
        Calls.push_back(kind == BeepKind::Confirmation ? "Beep" : "FailureBeep");
    }
    // The window manager's answers arrive: every pending wait ends.
    void Settle() {
        // The list is taken out before the answers run, because an answer may start a new wait and
        // add to Waiting. Such a wait stays for the next Settle instead of disturbing this loop.
        auto waiting = std::move(Waiting);
        Waiting.clear();
        for (auto& answer : waiting) answer();
    }

    WindowHandle Foreground = 0;
    bool Refuse = false;
    // The change is answered later, as by a window manager; or not at all.
    bool Deferred = false;
    bool Ignored = false;
    std::vector<std::function<void()>> Waiting;
    std::map<WindowHandle, WindowKind> Kinds;
    std::set<WindowHandle> TopMost;
    std::vector<std::string> Calls;
};

// An INI file in memory: section -> key -> value; writes may be refused from the n-th on.
struct MemoryIni {
    // Kept apart from the store so that a test can still look at it after giving the store away.
    std::map<std::string, std::map<std::string, std::string>> Values;
    // Counts down with each accepted write: 2 lets two writes through and refuses the third. A
    // negative value is never counted down.
    int WritesAllowed = -1;  // -1: all
    int Flushes = 0;
    // Accepted changes in order, "key=value" for a write and "-key" for a removal, without the
    // section.
    std::vector<std::string> Writes;
    // The file went away, or cannot be read: reads give nothing.
    bool Missing = false;
    bool Unreadable = false;
};

class FakeProfileStore : public IProfileStore {
  public:
    // Keeps a reference, so the MemoryIni must outlive the store.
    explicit FakeProfileStore(MemoryIni& ini) : Ini(ini) {}
    std::string ReadString(std::string_view section, std::string_view key) override {
        auto s = Ini.Values.find(std::string(section));
        if (s == Ini.Values.end()) return {};
        auto k = s->second.find(std::string(key));
        // An absent section, an absent key and an empty value all read as empty text.
        return k == s->second.end() ? std::string() : k->second;
    }
    bool WriteString(std::string_view section, std::string_view key,
                     std::string_view value) override {
        // A refused write is not recorded, unlike refused calls in the hot key and window fakes.
        if (Ini.WritesAllowed == 0) return false;
        if (Ini.WritesAllowed > 0) --Ini.WritesAllowed;
        Ini.Writes.push_back(std::string(key) + "=" + std::string(value));
        Ini.Values[std::string(section)][std::string(key)] = std::string(value);
        return true;
    }
    std::vector<std::string> ReadSection(std::string_view section) override {
        std::vector<std::string> lines;
        if (auto s = Ini.Values.find(std::string(section)); s != Ini.Values.end())
            for (const auto& [key, value] : s->second) lines.push_back(key + "=" + value);
        return lines;
    }
    bool RemoveKey(std::string_view section, std::string_view key) override {
        // Removals are refused once the allowance is 0 but take nothing from it, and they are
        // recorded even if the key was absent.
        if (Ini.WritesAllowed == 0) return false;
        Ini.Writes.push_back("-" + std::string(key));
        Ini.Values[std::string(section)].erase(std::string(key));
        return true;
    }
    void Flush() override { ++Ini.Flushes; }
    std::string FileName() const override { return "memory.ini"; }
    bool Unreadable() const override { return Ini.Unreadable; }
    bool Missing() const override { return Ini.Missing; }

    MemoryIni& Ini;
};

// Both autostart stores; the machine-wide one may refuse to open.
class FakeAutostartStore : public IAutostartStore {
  public:
    // Writes straight into its owner, so a change is there at once and needs no closing step. The
    // owner must outlive the key.
    class Key : public IAutostartKey {
      public:
        Key(FakeAutostartStore& owner, bool allUsers) : Owner(owner), AllUsers(allUsers) {}
        WriteResult SetValue(const std::string& name, const std::string& data) override {
            // Recorded ahead of the refusal, so a test can tell a refused write from one never
            // tried.
            Owner.Calls.push_back(Where() + " set " + name + "=" + data);
            if (Owner.RefuseWrites) return Owner.WhyRefused;
            Owner.Values[AllUsers][name] = data;
            return WriteResult::Written;
        }
        void DeleteValue(const std::string& name) override {
            Owner.Calls.push_back(Where() + " delete " + name);
            // RefuseWrites does not apply to deletions, and deleting an absent name changes
            // nothing.
            Owner.Values[AllUsers].erase(name);
        }
        std::string Where() const { return AllUsers ? "machine" : "user"; }
        FakeAutostartStore& Owner;
        bool AllUsers;
    };

    std::string Location(bool allUsers) const override {
        return allUsers ? "machine-store" : "user-store";
    }
    std::optional<AutostartFailure> HideMachineEntry(const std::string& name) override {
        // Without CanHide the interface's default answers and nothing is recorded.
        if (!CanHide) return IAutostartStore::HideMachineEntry(name);
        Calls.push_back("user hide " + name);
        if (RefuseWrites) return AutostartFailure{WhyRefused, false};
        // The mark goes into the user's store; the machine-wide entry stays as it is.
        Values[false][name] = kHidden;
        return std::nullopt;
    }
    // An entry's data is the command it starts; kHidden and kDisabled mark one switched off.
    AutostartEntry Inspect(bool allUsers, const std::string& name,
                           const std::string& command) const override {
        // Looks up with find because the method is const; asking must not create a store or an
        // entry.
        const auto store = Values.find(allUsers);
        if (store == Values.end()) return {};
        const auto value = store->second.find(name);
        if (value == store->second.end()) return {};
        // The hidden mark replaces the whole command, while the disabled mark stands before it and
        // keeps it readable.
        const bool off = value->second == kHidden || value->second.starts_with(kDisabled);
        const std::string starts = value->second.starts_with(kDisabled)
                                       ? value->second.substr(std::string(kDisabled).size())
                                       : value->second;
        const bool named = value->second != kHidden;
        // In order: found, switched on, starts the given command, program present. With the
        // command "/k", "disabled:/k" gives true, false, true, true, and "hidden" gives true,
        // false, false, false. "missing:/k" is found and on, but neither starts the command nor
        // has its program.
        return {true, !off && named, named && starts == command,
                named && !starts.starts_with(kMissing)};
    }
    bool UserEntryOverridesMachine() const override { return CanHide; }
    // Noted in a list of its own, not in Calls; Values is left alone.
    void RemoveStrayEntries(const std::string& name) override { StrayRemovals.push_back(name); }
    std::vector<std::string> StrayRemovals;
    static constexpr const char* kHidden = "hidden";
    static constexpr const char* kDisabled = "disabled:";
    // The data of an entry whose program is gone starts with this.
    static constexpr const char* kMissing = "missing:";

    std::unique_ptr<IAutostartKey> Open(bool allUsers) override {
        // The user's store opens in any case; the machine-wide one gives null when it is not
        // writable, and callers must check for that.
        if (allUsers && !MachineWritable) {
            Calls.push_back("machine refused");
            return nullptr;
        }
        return std::make_unique<Key>(*this, allUsers);
    }

    bool MachineWritable = true;
    bool RefuseWrites = false;
    WriteResult WhyRefused = WriteResult::Failed;
    // The platform can hide a machine-wide entry from this user.
    bool CanHide = false;
    std::map<bool, std::map<std::string, std::string>> Values;  // all users? -> name -> data
    std::vector<std::string> Calls;
};

class FakeMessageLoop : public IMessageLoop {
  public:
    void PostQuit() override { ++QuitsPosted; }
    // Asks the mark once and returns at once, so the code after the loop runs within the test.
    // EndedAtRun then tells whether the end was already asked for before the loop began.
    void Run(const std::function<bool()>& ended) override {
        ++Runs;
        EndedAtRun = ended();
    }
    int QuitsPosted = 0;
    int Runs = 0;
    bool EndedAtRun = false;  // what the loop's mark said when it started
};

class FakeTray : public ITrayIcon {
  public:
    void SetHint(const std::string& hint) override { Hints.push_back(hint); }
    void ShowMessage(const std::string& title, const std::string& text, MessageKind kind) override {
        Messages.push_back(title + ": " + text);
        // Messages and MessageKinds grow together, so the same index in both belongs to one
        // message.
        MessageKinds.push_back(kind);
    }
    std::vector<std::string> Hints;
    std::vector<std::string> Messages;
    std::vector<MessageKind> MessageKinds;
};

// Records starts and stops; ticks come from the test, by calling the handler.
class FakeTimer : public ITimer {
  public:
    void Start(std::chrono::milliseconds interval) override {
        Calls.push_back("Start " + std::to_string(interval.count()));
        // A second Start leaves Running true and adds another entry with its interval in
        // milliseconds.
        Running = true;
    }
    void Stop() override {
        Calls.push_back("Stop");
        Running = false;
    }
    bool Running = false;
    std::vector<std::string> Calls;
};

// The rules' section as lines a person would write; nothing else is stored.
class MemoryRules : public IProfileStore {
  public:
    explicit MemoryRules(std::vector<std::string> lines) : Lines(std::move(lines)) {}
    std::string ReadString(std::string_view, std::string_view) override { return {}; }
    // The section's name is ignored: the same lines come back for any section.
    std::vector<std::string> ReadSection(std::string_view) override { return Lines; }
    bool WriteString(std::string_view, std::string_view, std::string_view) override { return true; }
    void Flush() override {}
    std::string FileName() const override { return "memory.ini"; }
    std::vector<std::string> Lines;
};

// Application windows by handle; every change asked for is recorded.
class FakeRuledWindows : public IRuledWindows {
  public:
    std::vector<RuledWindow> ApplicationWindows() override {
        // In ascending order of handles, whatever the order of adding.
        std::vector<RuledWindow> all;
        for (const auto& [handle, window] : Windows) all.push_back(window);
        return all;
    }
    std::optional<RuledWindow> Describe(WindowHandle window) override {
        const auto it = Windows.find(window);
        if (it == Windows.end()) return std::nullopt;
        // A copy, so a test has to ask again to see a later change.
        return it->second;
    }
    bool SetAbove(WindowHandle window, bool above) override {
        Calls.push_back((above ? "up " : "down ") + std::to_string(window));
        // Throws for a handle that was never added, so a test with a wrong handle fails instead of
        // creating a window.
        Windows.at(window).Above = above;
        return true;
    }
    bool KeepsAbove() override { return WindowManagerKeepsAbove; }
    void MarkTakenDown(WindowHandle window, bool taken) override {
        // Unlike SetAbove, this passes over an unknown handle in silence.
        if (const auto it = Windows.find(window); it != Windows.end()) it->second.TakenDown = taken;
    }
    void Add(WindowHandle handle, std::string program, std::string title = "", bool above = false) {
        // Adding a handle again replaces the whole window, and TakenDown returns to its default.
        Windows[handle] = {handle, std::move(program), std::move(title), above};
    }
    std::map<WindowHandle, RuledWindow> Windows;
    std::vector<std::string> Calls;
    bool WindowManagerKeepsAbove = true;
};

}  // namespace kippwerk::testing
