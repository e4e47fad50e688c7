/*
 * Keeps a table of registrations by id and mirrors it in the Shell through the extension. A
 * registration is entered at once, but its Grab is sent only when the extension runs;
 * ExtensionRuns sends those held back. Answers return later with id and serial, and a refusal that
 * still concerns a held entry goes to OnGrabLost. Presses take the opposite way, from the grab's
 * name to the id.
 */
#include "GnomeHotKeyPlatform.h"

#include <QEventLoop>
#include <QTimer>
#include <iostream>

#include "GnomeAccelerator.h"
#include "GnomeShellCalls.h"
#include "HotKeyCode.h"
#include "SessionBusCall.h"

namespace kippwerk {
namespace {

// The Shell answers within milliseconds; a loaded session may take longer,
// and no answer at all counts as a refusal.
constexpr int kAnswerTimeoutMs = 10000;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

bool GnomeHotKeyPlatform::RegisterHotKey(std::uint16_t id, std::uint16_t modifiers,
                                         std::uint16_t virtualKey) {
    const auto accelerator = GnomeAccelerator(modifiers, virtualKey);
    // Checked before anything changes: a key without an accelerator or an id already in use leaves
    // the table as it was.
    if (!accelerator || Registrations_.contains(id)) return false;
    // The grab's name comes from modifiers and key alone, not from the id; Pressed finds the entry
    // by it.
    const std::uint32_t code = HotKeyCodeFromMessage(HotKeyMessageLParam(modifiers, virtualKey));
    auto& registration =
        Registrations_[id] = {modifiers, virtualKey, GnomeGrabName(code), *accelerator};
    if (Extension_ == Extension::Runs) Grab(id, registration);
    return true;
}

bool GnomeHotKeyPlatform::UnregisterHotKey(std::uint16_t id) {
    const auto found = Registrations_.find(id);
    if (found == Registrations_.end()) return false;
    // Both values are copied out because erasing makes the iterator invalid.
    const bool asked = found->second.Asked;
    const QString name = Text(found->second.Name);
    Registrations_.erase(found);
    // A grab that was held back is unknown to the Shell, so there is nothing to let go.
    if (!asked) return true;
    ++PendingUngrabs_;
    SessionBusCallLater(ExtensionCall(QStringLiteral("Ungrab"), {name}), Calls_, kAnswerTimeoutMs,
                        [this](const QDBusMessage&) {
                            // Let go or not, the key is no longer Kippwerk's to hold.
                            if (--PendingUngrabs_ == 0 && UngrabsAnswered_) UngrabsAnswered_();
                        });
    return true;
}

bool GnomeHotKeyPlatform::Pressed(const std::string& name) {
    for (const auto& [id, registration] : Registrations_) {
        if (registration.Name != name) continue;
        ReportPress(id, registration.Modifiers, registration.VirtualKey);
        return true;
    }
    return false;
}

void GnomeHotKeyPlatform::ExtensionRuns() {
    if (Extension_ == Extension::Runs) return;
    Extension_ = Extension::Runs;
    for (auto& [id, registration] : Registrations_)
        if (!registration.Asked) Grab(id, registration);
}

void GnomeHotKeyPlatform::ExtensionCannotRun() {
    // Later registrations still succeed but send nothing, unless ExtensionRuns is called after
    // all.
    Extension_ = Extension::CannotRun;
}

void GnomeHotKeyPlatform::AwaitUngrabs(std::chrono::milliseconds limit) {
    if (PendingUngrabs_ == 0) return;
    QEventLoop loop;
    // Called when the count of open Ungrabs falls to zero; it refers to the local loop and is
    // therefore cleared before returning.
    UngrabsAnswered_ = [&loop] { loop.quit(); };
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    loop.exec();
    UngrabsAnswered_ = nullptr;
}

void GnomeHotKeyPlatform::Grab(std::uint16_t id, Registration& registration) {
    // Set before the answer comes, so that unregistering in the meantime still sends an Ungrab.
    registration.Asked = true;
    // Example: id 1 is asked for with serial 1, let go and registered again with serial 2. A late
    // refusal of serial 1 then no longer matches and leaves the new grab alone.
    registration.Serial = NextSerial_++;
    const std::uint64_t serial = registration.Serial;
    SessionBusCallLater(
        ExtensionCall(QStringLiteral("Grab"),
                      {Text(registration.Name), Text(registration.Accelerator)}),
        Calls_, kAnswerTimeoutMs, [this, id, serial](const QDBusMessage& reply) {
            if (reply.type() == QDBusMessage::ReplyMessage)
                Answered(id, serial, reply.arguments().value(0).toBool(), {});
            else
                Answered(id, serial, false,
                         reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage());
        });
}

void GnomeHotKeyPlatform::Answered(std::uint16_t id, std::uint64_t serial, bool granted,
                                   const QString& error) {
    const auto found = Registrations_.find(id);
    // Let go, or asked for again, since: the answer is about nothing held now.
    if (granted || found == Registrations_.end() || found->second.Serial != serial) return;
    // An empty error means that the extension answered false; a failed call brings its own text.
    if (error.isEmpty())
        std::cerr << "kippwerk: " << found->second.Accelerator << " ist in GNOME schon belegt\n";
    else
        std::cerr << "kippwerk: GNOME Shell nahm " << found->second.Accelerator
                  << " nicht an: " << error.toStdString() << "\n";
    // Comes last because the handler may unregister this id, after which found would be invalid.
    if (OnGrabLost) OnGrabLost(id);
}

}  // namespace kippwerk
