#pragma once
// The captions of the list of the windows on top: each window's title, cut to
// a readable length, with its program's name, and told apart from the others.

#include <cstddef>
#include <string>
#include <vector>

#include "RuleKeeper.h"

namespace kippwerk {

inline constexpr std::size_t kMaxTitleInMenu = 40;

// One caption for each of `windows`, in their order; `ruled[i]` says that a
// rule keeps windows[i] on top. Titles that cut alike are cut around where
// they differ; equal captions are numbered from the second on: "… (2)".
std::vector<std::string> OnTopCaptions(const std::vector<RuledWindow>& windows,
                                       const std::vector<bool>& ruled);

}  // namespace kippwerk
