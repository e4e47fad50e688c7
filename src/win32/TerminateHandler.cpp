// An escaped exception ends the program without naming it. The runtime's
// default handler would print the demangled type, and the demangler with the
// printf it needs is a third of the statically linked program.

#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler() {
    std::abort();
}
}  // namespace __gnu_cxx
