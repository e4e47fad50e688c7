#include "XBell.h"

namespace kippwerk {

SoundStandIn BellStandIn(XConnection& x) {
    // xcb may be used from any thread, so the bell may ring from libcanberra's.
    return [&x](BeepKind kind, const std::string&) {
        xcb_bell(x.Get(), kind == BeepKind::Failure ? 100 : 0);
        xcb_flush(x.Get());
    };
}

}  // namespace kippwerk
