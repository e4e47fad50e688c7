/*
 * Works out which standing notices still have to be told: a change of the tray host and a new list
 * of notices both end in Due, which hands out each untold text and marks its cause as told.
 */
#include "TooltipNotices.h"

#include <algorithm>

namespace kippwerk {

std::vector<std::string> TTooltipNotices::HostPresent(bool present) {
    HostPresent_ = present;
    return Due();
}

std::vector<std::string> TTooltipNotices::Show(const std::vector<Notice>& notices) {
    // A cause that has gone is told again when it comes back.
    std::erase_if(Told_, [&notices](NoticeCause cause) {
        return std::none_of(notices.begin(), notices.end(),
                            [cause](const Notice& notice) { return notice.Cause == cause; });
    });
    Standing_ = notices;
    return Due();
}

std::vector<std::string> TTooltipNotices::Due() {
    std::vector<std::string> due;
    // Told_ stays untouched while the tooltip is seen, so these notices are still due once it goes
    // unseen.
    if (TooltipSeen()) return due;
    for (const Notice& notice : Standing_)
        if (Told_.insert(notice.Cause).second) due.push_back(notice.Text);
    return due;
}

}  // namespace kippwerk
