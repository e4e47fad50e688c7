/*
 * Decodes property replies after checking their format, so a missing reply or a missing property,
 * whose format is 0, reads as no value.
 */
#include "XProperties.h"

namespace kippwerk {

bool PropertyHasAtom(const xcb_get_property_reply_t* reply, xcb_atom_t atom) {
    if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32) return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(
        xcb_get_property_value(const_cast<xcb_get_property_reply_t*>(reply)));
    // The length is in bytes: 12 bytes hold 3 atoms.
    const int count =
        xcb_get_property_value_length(const_cast<xcb_get_property_reply_t*>(reply)) / 4;
    for (int i = 0; i < count; ++i)
        if (atoms[i] == atom) return true;
    return false;
}

std::optional<std::uint32_t> PropertyCardinal(const xcb_get_property_reply_t* reply) {
    auto* r = const_cast<xcb_get_property_reply_t*>(reply);
    if (!r || r->format != 32 || xcb_get_property_value_length(r) < 4) return std::nullopt;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(r));
}

xcb_get_property_cookie_t RequestProperty(xcb_connection_t* connection, xcb_window_t window,
                                          xcb_atom_t property, xcb_atom_t type) {
    // The limit counts 32-bit units, so at most 4096 bytes come back and the rest of a longer list
    // is left out.
    return xcb_get_property(connection, 0, window, property, type, 0, 1024);
}

}  // namespace kippwerk
