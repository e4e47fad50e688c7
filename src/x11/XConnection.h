#pragma once
// The program's own connection to the X server, with its EWMH atoms.

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <memory>

namespace kippwerk {

class XConnection {
  public:
    // Connects to $DISPLAY; Valid() tells whether that worked.
    XConnection();
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    bool Valid() const { return Valid_; }
    xcb_connection_t* Get() const { return Connection_; }
    xcb_ewmh_connection_t* Ewmh() { return &Ewmh_; }
    int ScreenNumber() const { return ScreenNumber_; }
    xcb_window_t Root() const { return Root_; }

    // Returns once the server has carried out every request sent so far: one
    // that ends the connection at once may otherwise lose the last of them.
    void Sync();

  private:
    xcb_connection_t* Connection_ = nullptr;
    xcb_ewmh_connection_t Ewmh_{};
    int ScreenNumber_ = 0;
    xcb_window_t Root_ = 0;
    bool Valid_ = false;
};

// A reply or event that xcb allocated, freed with free().
struct XcbFree {
    void operator()(void* p) const;
};
template <typename T>
using XcbPtr = std::unique_ptr<T, XcbFree>;

}  // namespace kippwerk
