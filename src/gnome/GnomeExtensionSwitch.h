#pragma once
// Switches Kippwerk's extension on in the running GNOME Shell, without
// waiting: first its state and GNOME's switch for every user's extensions
// are asked for, so that a switch that changed something can be told apart
// from one that found it on already, or one that GNOME keeps off; an
// extension the Shell does not know is looked for in the Shell's folders.

#include <QObject>
#include <chrono>
#include <functional>
#include <optional>

#include "GnomeExtension.h"

namespace kippwerk {

class GnomeExtensionSwitch {
  public:
    // Asks once; later calls do nothing.
    void Start();
    // Waits in a loop of its own for the outcome, at most `limit`.
    void AwaitOutcome(std::chrono::milliseconds limit);
    const std::optional<GnomeExtensionOutcome>& Outcome() const { return Outcome_; }

    // The outcome, in the loop, once it is known.
    std::function<void(GnomeExtensionOutcome)> OnOutcome;

  private:
    void AskUserExtensions(const GnomeExtensionStateBefore& before);
    void Enable(const GnomeExtensionStateBefore& before, bool userExtensionsOn);
    void Decided(GnomeExtensionOutcome outcome);

    QObject Calls_;
    bool Started_ = false;
    std::optional<GnomeExtensionOutcome> Outcome_;
};

}  // namespace kippwerk
