#include "ToolkitMessages.h"

#include <QLibraryInfo>
#include <QRegularExpression>
#include <QString>
#include <QVersionNumber>
#include <QtGlobal>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kippwerk {
namespace {

// Someone is debugging: a logging rule names one of the toolkit's categories
// (rules for the program's own "kippwerk." categories do not count).
bool Debugging() {
    const char* rules = std::getenv("QT_LOGGING_RULES");
    if (rules == nullptr) return false;
    for (const QString& rule :
         QString::fromLocal8Bit(rules).split(QRegularExpression(QStringLiteral("[;\n]")))) {
        const QString category = rule.section(QLatin1Char('='), 0, 0).trimmed();
        if (!category.isEmpty() && !category.startsWith(QLatin1String("kippwerk."))) return true;
    }
    return false;
}

// Qt connects to a compositor that comes back (a restarted KWin) from 6.6 on,
// when asked to; older ones end the program.
bool WaylandReconnects() {
    return qEnvironmentVariableIsSet("QT_WAYLAND_RECONNECT") &&
           QLibraryInfo::version() >= QVersionNumber(6, 6);
}

void Print(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// The toolkit's reading thread and its main thread may both find the lost
// connection and both say so; the user hears it once.
bool FirstWordOnTheLostConnection() {
    static std::atomic_flag told;
    return !told.test_and_set();
}

void ToGerman(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // The toolkit ends the program right after this line.
    if (message.contains(QStringLiteral("X11 connection broke"))) {
        if (FirstWordOnTheLostConnection())
            std::fputs("kippwerk: die Verbindung zum X-Server ist abgebrochen\n", stderr);
        return;
    }
    // The same for the compositor, unless the toolkit may connect to it again.
    if (message.contains(QStringLiteral("Wayland connection broke")) ||
        message.contains(QStringLiteral("Wayland connection experienced a fatal error"))) {
        if (WaylandReconnects())
            std::fputs(
                "kippwerk: die Verbindung zum Wayland-Compositor ist abgebrochen, "
                "Kippwerk verbindet sich neu\n",
                stderr);
        else if (FirstWordOnTheLostConnection())
            std::fputs("kippwerk: die Verbindung zum Wayland-Compositor ist abgebrochen\n", stderr);
        return;
    }
    // The program's own categories speak only when switched on.
    const bool own =
        context.category != nullptr && std::strncmp(context.category, "kippwerk.", 9) == 0;
    if (own || Debugging())
        Print(type, context, message);
    else if (type == QtFatalMsg)
        std::fputs("kippwerk: die Bedienoberfläche lässt sich nicht starten\n", stderr);
}

}  // namespace

void KeepToolkitMessagesOffTheTerminal() {
    qInstallMessageHandler(ToGerman);
}

}  // namespace kippwerk
