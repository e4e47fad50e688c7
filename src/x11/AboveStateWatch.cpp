#include "AboveStateWatch.h"

#include <xcb/xcbext.h>

#include <poll.h>

#include <cstdlib>

#include "XProperties.h"

namespace kippwerk {
namespace {

constexpr std::chrono::milliseconds kPollInterval{10};
// A state that has not changed yet is asked for again this often at most;
// without an event loop the wait between is on the socket.
constexpr std::chrono::milliseconds kAskAgain{1};

// The reply to `request` if it has come: nullopt while it has not; a null
// pointer inside for an error reply.
std::optional<XcbPtr<xcb_get_property_reply_t>> PollReply(xcb_connection_t* c,
                                                          unsigned int request) {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (xcb_poll_for_reply(c, request, &reply, &error) == 0) return std::nullopt;
    std::free(error);
    return XcbPtr<xcb_get_property_reply_t>(static_cast<xcb_get_property_reply_t*>(reply));
}

}  // namespace

AboveStateWatch::AboveStateWatch(XConnection& x) : X_(x) {}

AboveStateWatch::~AboveStateWatch() {
    for (const Watch& watch : Watches_) Discard(watch);
}

void AboveStateWatch::Start(xcb_window_t window, bool above,
                            std::function<void(bool reached)> done) {
    Watch watch;
    watch.Window = window;
    watch.Above = above;
    watch.Done = std::move(done);
    watch.Asked = std::chrono::steady_clock::now();
    watch.Deadline = watch.Asked + kPatience;
    watch.SupportedRequest =
        RequestProperty(X_.Get(), X_.Root(), X_.Ewmh()->_NET_SUPPORTED, XCB_ATOM_ATOM).sequence;
    watch.StateRequest = RequestState(window);
    xcb_flush(X_.Get());
    Watches_.push_back(std::move(watch));
    // Without a timer (a start switch's flip) Finish polls by itself.
    if (PollTimer_ && !Polling_) {
        PollTimer_->Start(kPollInterval);
        Polling_ = true;
    }
}

void AboveStateWatch::Finish() {
    // Start switches end their watch before the event loop runs, or without one:
    // a wait for the server's replies, bounded by each watch's deadline.
    pollfd socket{.fd = xcb_get_file_descriptor(X_.Get()), .events = POLLIN, .revents = 0};
    while (!Watches_.empty()) {
        Poll();
        if (!Watches_.empty()) ::poll(&socket, 1, static_cast<int>(kAskAgain.count()));
    }
}

unsigned int AboveStateWatch::RequestState(xcb_window_t window) {
    return RequestProperty(X_.Get(), window, X_.Ewmh()->_NET_WM_STATE, XCB_ATOM_ATOM).sequence;
}

void AboveStateWatch::Discard(const Watch& watch) {
    if (watch.SupportedRequest) xcb_discard_reply(X_.Get(), *watch.SupportedRequest);
    if (watch.StateRequest) xcb_discard_reply(X_.Get(), *watch.StateRequest);
}

void AboveStateWatch::Poll() {
    // A `done` may start another watch: the list is walked with care.
    for (auto it = Watches_.begin(); it != Watches_.end();) {
        if (Step(*it))
            it = Watches_.erase(it);
        else
            ++it;
    }
    if (Watches_.empty() && Polling_) {
        PollTimer_->Stop();
        Polling_ = false;
    }
}

bool AboveStateWatch::Step(Watch& watch) {
    auto* c = X_.Get();
    const auto finish = [&watch, this](bool reached) {
        Discard(watch);
        watch.SupportedRequest.reset();
        watch.StateRequest.reset();
        // Called last: it may add a watch, which leaves this one in place.
        auto done = std::move(watch.Done);
        if (done) done(reached);
        return true;
    };
    if (xcb_connection_has_error(c) != 0) return finish(false);

    if (watch.SupportedRequest) {
        if (auto reply = PollReply(c, *watch.SupportedRequest)) {
            watch.SupportedRequest.reset();
            watch.Supported = PropertyHasAtom(reply->get(), X_.Ewmh()->_NET_WM_STATE_ABOVE);
            if (!watch.Supported) return finish(false);
        }
    }
    if (watch.StateRequest) {
        if (auto reply = PollReply(c, *watch.StateRequest)) {
            watch.StateRequest.reset();
            watch.Reached =
                PropertyHasAtom(reply->get(), X_.Ewmh()->_NET_WM_STATE_ABOVE) == watch.Above;
        }
    }
    if (watch.Reached && watch.Supported) return finish(true);
    const auto now = std::chrono::steady_clock::now();
    const bool late = now >= watch.Deadline;
    if (late && !watch.SupportedRequest && !watch.StateRequest) return finish(false);
    if (!late && !watch.Reached && !watch.StateRequest && now - watch.Asked >= kAskAgain) {
        watch.StateRequest = RequestState(watch.Window);
        watch.Asked = now;
        xcb_flush(c);
    }
    return false;
}

}  // namespace kippwerk
