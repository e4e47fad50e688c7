/*
 * Packs a reported key press into a hotkey message record and hands it straight to the connected
 * handler, if any.
 */
#include "OwnHotKeyPlatform.h"

#include "HotKeyCode.h"

namespace kippwerk {

void OwnHotKeyPlatform::ReportPress(std::uint16_t id, std::uint16_t modifiers,
                                    std::uint16_t virtualKey) {
    TMessage message;
    message.Msg = WM_HOTKEY_MESSAGE;
    message.WParam = id;
    message.LParam = static_cast<std::intptr_t>(HotKeyMessageLParam(modifiers, virtualKey));
    if (OnMessage) OnMessage(message);
}

void Connect(OwnHotKeyPlatform& platform, THotKeyManager& manager) {
    // The manager is captured by reference, so it must outlive this connection.
    platform.OnMessage = [&manager](TMessage& message) { manager.WindowProcedure(message); };
}

}  // namespace kippwerk
