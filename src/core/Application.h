#pragma once
// TApplication: the title, the show-main-window flag and the termination
// request around the platform's message loop.

#include <functional>
#include <string>

namespace kippwerk {

class IMessageLoop {
  public:
    virtual ~IMessageLoop() = default;
    // Queues a quit request that ends the loop when the loop takes it; it must
    // not be lost when made before the loop runs.
    virtual void PostQuit() = 0;
    // Runs until a quit request is taken, or until a turn at which `ended`
    // says so: a modal loop inside a handler (an open menu) may take the quit
    // message and drop it.
    virtual void Run(const std::function<bool()>& ended) = 0;
};

class TApplication {
  public:
    explicit TApplication(IMessageLoop& loop) : Loop_(loop) {}

    // Queues the end of the message loop and stops nothing; made any number of
    // times, before or while the loop runs, it ends the loop once, at the
    // latest at the loop's next turn, whatever became of the quit message.
    void Terminate();
    bool TerminateRequested() const { return TerminateRequested_; }
    void Run() {
        Loop_.Run([this] { return TerminateRequested_; });
    }

    std::string Title;
    bool ShowMainForm = true;
    // Told at the first request, before the loop takes it: a start made from
    // then on waits for this run to end instead of ending at once.
    std::function<void()> OnTerminate;

  private:
    IMessageLoop& Loop_;
    bool TerminateRequested_ = false;
};

inline constexpr const char* kApplicationTitle = "Kippwerk";

}  // namespace kippwerk
