#pragma once
// The tooltip's lasting notices, told as tray messages where no one sees the
// tooltip: a tray host that shows none (GNOME's AppIndicator extension), or no
// tray at all. Each is told once while its cause lasts, and again only after
// the cause went away and came back.

#include <set>
#include <string>
#include <vector>

namespace kippwerk {

// What a lasting notice is about; one notice per cause at a time.
enum class NoticeCause { UnreadableSettings, UnreadableHotKey, HotKeyTaken, UnreadableRules, Way };

struct Notice {
    NoticeCause Cause;
    std::string Text;
};

class TTooltipNotices {
  public:
    // Whether the tray host shows tooltips when there is one.
    explicit TTooltipNotices(bool hostShowsTooltips = true)
        : HostShowsTooltips_(hostShowsTooltips) {}

    // A tray host came or went (one is assumed until told otherwise). The
    // texts to tell now: the notices that stand and were never told, once
    // the tooltip goes unseen.
    std::vector<std::string> HostPresent(bool present);
    bool TooltipSeen() const { return HostPresent_ && HostShowsTooltips_; }

    // The notices that the tooltip shows now; the texts to tell now.
    std::vector<std::string> Show(const std::vector<Notice>& notices);

    // A message told `cause` in full: not told again while the cause lasts.
    void Told(NoticeCause cause) { Told_.insert(cause); }

  private:
    std::vector<std::string> Due();

    bool HostShowsTooltips_;
    bool HostPresent_ = true;
    std::vector<Notice> Standing_;
    std::set<NoticeCause> Told_;
};

}  // namespace kippwerk
