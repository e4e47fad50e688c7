#pragma once
// A file descriptor handed down by whoever started the program, named by an
// environment variable: for the opt-in ready report and latency trace.

namespace kippwerk {

// The descriptor that `variable` names, when it is an open pipe or file; -1
// otherwise. A number that names one of the program's own sockets is refused,
// so that a wrong value cannot write into the X connection. The variable is
// removed, so that programs started from here do not see it.
int InheritedFd(const char* variable);

}  // namespace kippwerk
