#pragma once
// Reading atom-list and cardinal properties from replies that xcb allocated.

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>

namespace kippwerk {

// Whether the property in `reply` (a list of atoms) holds `atom`; false for a missing reply.
bool PropertyHasAtom(const xcb_get_property_reply_t* reply, xcb_atom_t atom);

// The first 32-bit value of the property in `reply`, if it has one.
std::optional<std::uint32_t> PropertyCardinal(const xcb_get_property_reply_t* reply);

// A property request for a list of up to 1024 atoms or cardinals.
xcb_get_property_cookie_t RequestProperty(xcb_connection_t* connection, xcb_window_t window,
                                          xcb_atom_t property, xcb_atom_t type);

}  // namespace kippwerk
