/*
 * Borrows the service's two handlers for one flip and runs a nested event loop until an outcome, a
 * give-up or the timeout ends it. An empty answer to the press ends the wait at once; any other
 * keeps the loop running until OnFlipped.
 */
#include "OneFlip.h"

#include <QEventLoop>
#include <QTimer>

#include "CompositorPress.h"

namespace kippwerk {

OneFlipResult FlipThroughHelper(KippwerkService& service, bool sound,
                                std::function<void(BeepKind)> beep,
                                const std::function<bool(std::function<void()> giveUp)>& ask,
                                std::chrono::milliseconds timeout) {
    CompositorPress press(std::move(beep));
    QEventLoop loop;
    auto ownPress = std::move(service.OnPress);
    auto ownFlipped = std::move(service.OnFlipped);
    service.OnPress = [&](const std::string&, bool hasWindow, bool above) {
        press.Begin(hasWindow, above);
        ToggleTopMost(press, sound);
        const std::string answer(press.Answer());
        // Quits from a zero timer, so that the handler returns and its reply is sent first.
        if (answer.empty()) QTimer::singleShot(0, &loop, &QEventLoop::quit);
        return answer;
    };
    service.OnFlipped = [&](bool changed) {
        press.Flipped(changed);
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
    };
    OneFlipResult result = OneFlipResult::NotAsked;
    const auto giveUp = [&] {
        result = OneFlipResult::NotAsked;
        loop.quit();
    };
    if (ask(giveUp)) {
        result = OneFlipResult::Done;
        QTimer::singleShot(timeout, &loop, [&] {
            result = OneFlipResult::Unanswered;
            loop.quit();
        });
        loop.exec();
    }
    // The borrowed handlers capture this function's locals by reference and must not outlive them.
    service.OnPress = std::move(ownPress);
    service.OnFlipped = std::move(ownFlipped);
    return result;
}

}  // namespace kippwerk
