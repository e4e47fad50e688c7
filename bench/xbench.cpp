// The measuring side of the Linux benchmark, on its own X connection:
//   xbench latency N NAME=KEY NAME=KEY...
//       opens a target window and makes it the active one, then presses
//       Ctrl+Alt+KEY with XTest for each contender in turn, N rounds, and times
//       each press to the PropertyNotify of the window's _NET_WM_STATE that
//       flips _NET_WM_STATE_ABOVE. A press that flips nothing or twice is an error.
//       KEY "@direct" sends the window manager the toggle request from here
//       instead: the floor that no hotkey program can go under.
//   xbench startup N PROGRAM ARGS...
//       starts the program N times with KIPPWERK_READY_FD set, times start to
//       the "ready" line, then ends it with SIGTERM and waits for it.
//   xbench oneshot N NAME=COMMAND NAME=COMMAND...
//       runs each command (split at blanks) in turn, N rounds, with the target
//       window active; times start to exit and start to the flip, and checks
//       that each run flipped it once.
//   xbench rules N CLASS
//       maps N windows of the program class CLASS one after another and times
//       each map request to the PropertyNotify that shows it on top (a rule of
//       the running Kippwerk puts it there); one that stays down is an error.
//   xbench stats NAME   reads milliseconds, one a line, and summarises them.
// Results are lines "result SECTION NAME n=.. errors=.. min=.. median=.. p95=.. max=..",
// errors are lines "error SECTION NAME: what"; all times in milliseconds. The
// latency run also prints each press as "sample NAME start=.. end=.." on
// CLOCK_MONOTONIC, to be set beside a trace of the program measured.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "XcbTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using kippwerk::xtest::Connection;
template <typename T>
using Owned = kippwerk::xtest::XcbPtr<T>;

double NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void PrintStats(const std::string& section, const std::string& name, std::vector<double> samples,
                int errors) {
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    if (n == 0) {
        std::printf("result %s %s n=0 errors=%d\n", section.c_str(), name.c_str(), errors);
        return;
    }
    const double median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    // Nearest rank.
    const auto rank = static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(n)));
    std::printf("result %s %s n=%zu errors=%d min=%.3f median=%.3f p95=%.3f max=%.3f\n",
                section.c_str(), name.c_str(), n, errors, samples.front(), median,
                samples[std::max<std::size_t>(rank, 1) - 1], samples.back());
    std::fflush(stdout);
}

void PrintError(const std::string& section, const std::string& name, const std::string& what) {
    std::printf("error %s %s: %s\n", section.c_str(), name.c_str(), what.c_str());
    std::fflush(stdout);
}

// The measuring connection and its target window.
class Display {
  public:
    Display()
        : C_(X_.Get()),
          Root_(X_.Root()),
          State_(X_.Atom("_NET_WM_STATE")),
          Above_(X_.Atom("_NET_WM_STATE_ABOVE")),
          Active_(X_.Atom("_NET_ACTIVE_WINDOW")) {}

    // A plain window that the window manager takes in and activates.
    void OpenTarget() {
        Window_ = xcb_generate_id(C_);
        const auto* screen = &X_.Screen();
        const std::uint32_t values[] = {
            screen->white_pixel, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_create_window(C_, XCB_COPY_FROM_PARENT, Window_, Root_, 200, 150, 320, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        const std::string title = "kippwerk bench target";
        xcb_change_property(C_, XCB_PROP_MODE_REPLACE, Window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                            8, static_cast<std::uint32_t>(title.size()), title.data());
        const std::uint32_t rootMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(C_, Root_, XCB_CW_EVENT_MASK, &rootMask);
        xcb_map_window(C_, Window_);
        xcb_flush(C_);
        Activate();
    }

    // Asks the window manager to activate the target, as a pager would, until it is.
    void Activate() {
        for (int attempt = 0; attempt < 50 && ActiveWindow() != Window_; ++attempt) {
            xcb_client_message_event_t message{};
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = Window_;
            message.type = Active_;
            message.data.data32[0] = 2;
            message.data.data32[1] = XCB_CURRENT_TIME;
            xcb_send_event(
                C_, 0, Root_,
                XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                reinterpret_cast<const char*>(&message));
            xcb_flush(C_);
            Drain(100);
        }
        if (ActiveWindow() != Window_) throw std::runtime_error("the target window is not active");
    }

    xcb_window_t ActiveWindow() {
        Owned<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            C_, xcb_get_property(C_, 0, Root_, Active_, XCB_ATOM_WINDOW, 0, 1), nullptr));
        if (!reply || xcb_get_property_value_length(reply.get()) < 4) return XCB_WINDOW_NONE;
        return *static_cast<xcb_window_t*>(xcb_get_property_value(reply.get()));
    }

    bool Above() {
        Owned<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            C_, xcb_get_property(C_, 0, Window_, State_, XCB_ATOM_ATOM, 0, 64), nullptr));
        if (!reply) return false;
        const auto* atoms = static_cast<xcb_atom_t*>(xcb_get_property_value(reply.get()));
        const int count = xcb_get_property_value_length(reply.get()) / 4;
        return std::find(atoms, atoms + count, Above_) != atoms + count;
    }

    // Ctrl+Alt+key pressed and released; the time just before it leaves.
    double PressCtrlAlt(const std::string& key) {
        const xcb_keycode_t k = X_.Keycode(static_cast<xcb_keysym_t>(key.at(0)));
        if (!X_.QueueCtrlAlt(k)) throw std::runtime_error("no keycode for a key");
        const double start = NowMs();
        xcb_flush(C_);
        return start;
    }

    // The request that a hotkey program sends, sent from here: what is left
    // is the X server's and the window manager's share.
    double SendToggle() {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = Window_;
        message.type = State_;
        message.data.data32[0] = 2;  // toggle
        message.data.data32[1] = Above_;
        message.data.data32[3] = 2;  // from a pager or tool
        xcb_send_event(C_, 0, Root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message));
        const double start = NowMs();
        xcb_flush(C_);
        return start;
    }

    // Waits up to `timeoutMs` for a change of ABOVE; its arrival time, if any.
    std::optional<double> WaitFlip(bool& above, double timeoutMs) {
        const double end = NowMs() + timeoutMs;
        for (;;) {
            while (Owned<xcb_generic_event_t> event{xcb_poll_for_event(C_)}) {
                if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) continue;
                const auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event.get());
                if (property->window != Window_ || property->atom != State_) continue;
                const double at = NowMs();
                const bool now = Above();
                if (now != above) {
                    above = now;
                    return at;
                }
            }
            const double left = end - NowMs();
            if (left <= 0) return std::nullopt;
            pollfd fd{xcb_get_file_descriptor(C_), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(std::ceil(left)));
            if (xcb_connection_has_error(C_)) throw std::runtime_error("X connection lost");
        }
    }

    int Fd() const { return xcb_get_file_descriptor(C_); }

    void Drain(int ms) {
        bool above = Above();
        WaitFlip(above, ms);
    }

  private:
    Connection X_;
    xcb_connection_t* C_;
    xcb_window_t Root_;
    xcb_window_t Window_ = 0;
    xcb_atom_t State_, Above_, Active_;
};

struct Contender {
    std::string Name;
    std::string Value;
    std::vector<double> Samples;
    std::vector<double> FlipSamples;
    int Errors = 0;
};

std::vector<Contender> Contenders(int argc, char* argv[], int first) {
    std::vector<Contender> contenders;
    for (int i = first; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto equals = argument.find('=');
        if (equals == std::string::npos) throw std::runtime_error("NAME=VALUE expected");
        contenders.push_back({argument.substr(0, equals), argument.substr(equals + 1), {}, {}, 0});
    }
    return contenders;
}

// How long a flip may take before the press counts as missed, and how long
// after a flip a second one still counts as a double.
constexpr double kMissedAfterMs = 3000;
constexpr double kQuietMs = 300;

// KEY presses Ctrl+Alt+KEY; "@direct" sends the request without a key.
double Press(Display& display, const std::string& value) {
    return value == "@direct" ? display.SendToggle() : display.PressCtrlAlt(value);
}

int Latency(int rounds, std::vector<Contender> contenders) {
    Display display;
    display.OpenTarget();
    display.Drain(500);
    bool above = display.Above();
    // Unrecorded presses until each contender answers: it has grabbed its
    // key, and its first run's loading is out of the figures.
    for (auto& contender : contenders) {
        int answered = 0;
        for (int attempt = 0; attempt < 20 && answered < 2; ++attempt) {
            display.Activate();
            Press(display, contender.Value);
            if (display.WaitFlip(above, 1000)) ++answered;
            display.Drain(static_cast<int>(kQuietMs));
            above = display.Above();
        }
        if (answered < 2) throw std::runtime_error(contender.Name + " does not answer its key");
    }
    for (int round = 0; round < rounds; ++round) {
        // Alternating order, so that neither always follows the other.
        for (std::size_t j = 0; j < contenders.size(); ++j) {
            auto& contender = contenders[round % 2 ? contenders.size() - 1 - j : j];
            display.Activate();
            const double start = Press(display, contender.Value);
            const auto flip = display.WaitFlip(above, kMissedAfterMs);
            if (!flip) {
                ++contender.Errors;
                PrintError("latency", contender.Name,
                           "press " + std::to_string(round + 1) + " flipped nothing");
                continue;
            }
            contender.Samples.push_back(*flip - start);
            std::printf("sample %s start=%.6f end=%.6f\n", contender.Name.c_str(), start, *flip);
            if (display.WaitFlip(above, kQuietMs)) {
                ++contender.Errors;
                PrintError("latency", contender.Name,
                           "press " + std::to_string(round + 1) + " flipped twice");
                display.Drain(static_cast<int>(kQuietMs));
            }
        }
    }
    for (auto& contender : contenders)
        PrintStats("latency", contender.Name, contender.Samples, contender.Errors);
    return 0;
}

pid_t Spawn(const std::vector<std::string>& words, int readyFd) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (readyFd >= 0) {
        dup2(readyFd, 3);
        setenv("KIPPWERK_READY_FD", "3", 1);
    }
    std::vector<char*> argv;
    for (const auto& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

int Startup(int runs, const std::vector<std::string>& program) {
    std::vector<double> samples;
    int errors = 0;
    for (int run = 0; run < runs; ++run) {
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0) return 2;
        const double start = NowMs();
        const pid_t pid = Spawn(program, pipeFds[1]);
        close(pipeFds[1]);
        pollfd fd{pipeFds[0], POLLIN, 0};
        char line[16] = {};
        const bool ready = poll(&fd, 1, 20000) == 1 &&
                           read(pipeFds[0], line, sizeof line - 1) > 0 &&
                           std::strncmp(line, "ready", 5) == 0;
        const double at = NowMs();
        close(pipeFds[0]);
        if (ready) {
            samples.push_back(at - start);
        } else {
            ++errors;
            PrintError("startup", "kippwerk", "run " + std::to_string(run + 1) + " never ready");
        }
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    PrintStats("startup", "kippwerk", samples, errors);
    return 0;
}

bool WaitPoll(int fd, int timeoutMs) {
    pollfd entry{fd, POLLIN, 0};
    return poll(&entry, 1, timeoutMs) == 1;
}

std::vector<std::string> Words(const std::string& command) {
    std::istringstream in(command);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

int OneShot(int rounds, std::vector<Contender> contenders) {
    Display display;
    display.OpenTarget();
    display.Drain(500);
    bool above = display.Above();
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t j = 0; j < contenders.size(); ++j) {
            auto& contender = contenders[round % 2 ? contenders.size() - 1 - j : j];
            display.Activate();
            const double start = NowMs();
            const pid_t pid = Spawn(Words(contender.Value), -1);
            // Its exit and the flip, each timed when it happens.
            const int exitFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
            int status = 0;
            std::optional<double> flip, end;
            for (;;) {
                if (!flip) flip = display.WaitFlip(above, 0);
                if (!end && (exitFd < 0 || WaitPoll(exitFd, 0))) {
                    waitpid(pid, &status, 0);
                    end = NowMs();
                }
                if ((flip && end) || (end && NowMs() > *end + kMissedAfterMs)) break;
                pollfd fds[2] = {{display.Fd(), POLLIN, 0}, {exitFd, POLLIN, 0}};
                poll(fds, end || exitFd < 0 ? 1 : 2, 100);
            }
            if (exitFd >= 0) close(exitFd);
            const bool twice = flip && display.WaitFlip(above, kQuietMs).has_value();
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !flip || twice) {
                ++contender.Errors;
                PrintError("oneshot", contender.Name,
                           "run " + std::to_string(round + 1) +
                               (!flip   ? " flipped nothing"
                                : twice ? " flipped twice"
                                        : " failed"));
                if (twice) display.Drain(static_cast<int>(kQuietMs));
                continue;
            }
            contender.Samples.push_back(*end - start);
            contender.FlipSamples.push_back(*flip - start);
        }
    }
    for (auto& contender : contenders)
        PrintStats("oneshot-flip", contender.Name, contender.FlipSamples, contender.Errors);
    for (auto& contender : contenders)
        PrintStats("oneshot", contender.Name, contender.Samples, contender.Errors);
    return 0;
}

// A window of the program class `klass` appears, `rounds` times: the time
// from its map request to the PropertyNotify that shows it on top.
int RuleLatency(int rounds, const std::string& klass) {
    Connection x;
    xcb_connection_t* c = x.Get();
    const xcb_atom_t state = x.Atom("_NET_WM_STATE");
    const xcb_atom_t above = x.Atom("_NET_WM_STATE_ABOVE");
    const std::string classes = "kippwerk-bench" + std::string(1, '\0') + klass + '\0';
    std::vector<double> samples;
    int errors = 0;
    for (int round = 0; round < rounds; ++round) {
        const xcb_window_t window = xcb_generate_id(c);
        const std::uint32_t values[] = {x.Screen().white_pixel, XCB_EVENT_MASK_PROPERTY_CHANGE};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, x.Root(), 250, 200, 320, 120, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, x.Screen().root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(classes.size()), classes.data());
        xcb_map_window(c, window);
        const double start = NowMs();
        xcb_flush(c);
        std::optional<double> up;
        const double end = start + kMissedAfterMs;
        while (!up && NowMs() < end) {
            pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(std::ceil(std::max(1.0, end - NowMs()))));
            while (Owned<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
                if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) continue;
                const auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event.get());
                if (property->window != window || property->atom != state) continue;
                const double at = NowMs();
                Owned<xcb_get_property_reply_t> reply(xcb_get_property_reply(
                    c, xcb_get_property(c, 0, window, state, XCB_ATOM_ATOM, 0, 64), nullptr));
                if (!reply) continue;
                const auto* atoms = static_cast<xcb_atom_t*>(xcb_get_property_value(reply.get()));
                const int count = xcb_get_property_value_length(reply.get()) / 4;
                if (std::find(atoms, atoms + count, above) != atoms + count) up = at;
            }
            if (xcb_connection_has_error(c)) throw std::runtime_error("X connection lost");
        }
        if (up) {
            samples.push_back(*up - start);
        } else {
            ++errors;
            PrintError("rule", "kippwerk", "window " + std::to_string(round + 1) + " stayed down");
        }
        xcb_destroy_window(c, window);
        xcb_flush(c);
    }
    PrintStats("rule", "kippwerk", samples, errors);
    return 0;
}

int Stats(const std::string& name) {
    std::vector<double> samples;
    for (double value; std::cin >> value;) samples.push_back(value);
    PrintStats("stats", name, samples, 0);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    signal(SIGPIPE, SIG_IGN);
    try {
        const std::string command = argc > 1 ? argv[1] : "";
        if (command == "stats" && argc == 3) return Stats(argv[2]);
        if (argc < 4) throw std::runtime_error("usage: see the head of xbench.cpp");
        const int count = std::atoi(argv[2]);
        if (command == "latency") return Latency(count, Contenders(argc, argv, 3));
        if (command == "oneshot") return OneShot(count, Contenders(argc, argv, 3));
        if (command == "startup") return Startup(count, {argv + 3, argv + argc});
        if (command == "rules" && argc == 4) return RuleLatency(count, argv[3]);
        throw std::runtime_error("unknown command " + command);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "xbench: %s\n", error.what());
        return 2;
    }
}
