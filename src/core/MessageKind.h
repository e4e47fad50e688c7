#pragma once
// A message's icon: a warning, or news that something went as wished.

namespace kippwerk {

enum class MessageKind { Warning, Information };

}  // namespace kippwerk
