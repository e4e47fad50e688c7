#pragma once
// Kippwerk's own object on the session bus, which a compositor's helper calls on
// each press of the hotkey ("Press") and after each flip ("Flipped"): KWin's
// script, or Kippwerk's GNOME Shell extension. The helper also reports the
// windows for the rules ("WindowAppeared", "WindowChanged", "WindowActivated",
// "WindowClosed").

#include <QDBusVirtualObject>
#include <functional>
#include <optional>
#include <string>

#include "CompositorWindows.h"

namespace kippwerk {

inline constexpr const char* kKippwerkService = "org.kippwerk.Kippwerk";
inline constexpr const char* kKippwerkPath = "/Kippwerk";
inline constexpr const char* kKippwerkInterface = "org.kippwerk.Kippwerk";

class KippwerkService : public QDBusVirtualObject {
  public:
    // The shortcut's name, whether a window may be flipped, and its state;
    // returns the answer for the helper.
    std::function<std::string(const std::string& name, bool hasWindow, bool above)> OnPress;
    std::function<void(bool changed)> OnFlipped;
    // Where the window reports go; they are refused while there is none.
    CompositorWindows* Windows = nullptr;
    // After each window report that reached `Windows`, once it is answered.
    std::function<void()> OnWindowReport;

    // Takes the object, and the bus name when `ownName`; the error text when that fails.
    std::optional<std::string> Register(bool ownName = true);
    ~KippwerkService() override;
    // Gives the object and the bus name back, so that the next Kippwerk can take them.
    void Unregister();
    bool OwnsName() const { return OwnsName_; }

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

  private:
    bool HandleWindowReport(const QDBusMessage& message, const QDBusConnection& connection);

    bool Registered_ = false;
    bool OwnsName_ = false;
};

}  // namespace kippwerk
