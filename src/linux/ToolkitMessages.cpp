#include "ToolkitMessages.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace kippwerk {
namespace {

void ToGerman(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // The toolkit ends the program right after this line.
    if (message.contains(QLatin1String("X11 connection broke")))
        std::fputs("kippwerk: die Verbindung zum X-Server ist abgebrochen\n", stderr);
    else if (type == QtFatalMsg)
        std::fputs("kippwerk: die Bedienoberfläche lässt sich nicht starten\n", stderr);
}

}  // namespace

void KeepToolkitMessagesOffTheTerminal() {
    const char* rules = std::getenv("QT_LOGGING_RULES");
    if (rules != nullptr && *rules != '\0') return;
    qInstallMessageHandler(ToGerman);
}

}  // namespace kippwerk
