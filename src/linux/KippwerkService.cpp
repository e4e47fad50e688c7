/*
 * Answers the helper's D-Bus calls on one virtual object. Register puts the object on the session
 * bus and then, if asked, claims the name; Unregister undoes whatever of the two succeeded. Qt
 * hands each call to handleMessage, which serves the hotkey calls through the OnPress and
 * OnFlipped callbacks and passes other members to HandleWindowReport, which drives Windows. A call
 * handled here gets exactly one reply, be it a value, an empty one or an error; false means that
 * it was not handled.
 */
#include "KippwerkService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <algorithm>
#include <iterator>
#include <string_view>

#include "KippwerkInterface.h"

namespace kippwerk {
namespace {

// The bus asks for the object's interfaces: the contract's file without its node.
constexpr std::string_view InterfaceElement(std::string_view file) {
    // Cuts from the first opening tag to the end of the last closing one. In
    // "<node><interface></interface></node>" from is 6 and to is 17, so 17 + 12 - 6 = 23
    // characters are kept.
    constexpr std::string_view kEnd = "</interface>";
    const auto from = file.find("<interface");
    const auto to = file.rfind(kEnd);
    if (from == std::string_view::npos || to == std::string_view::npos || to < from) return {};
    return file.substr(from, to + kEnd.size() - from);
}

constexpr std::string_view kInterfaceElement = InterfaceElement(kKippwerkInterfaceXml);
// InterfaceElement returns an empty view when a tag is missing or out of order, which stops the
// build here instead of leaving introspection empty at run time.
static_assert(!kInterfaceElement.empty(), "the bus contract's file holds no interface");

}  // namespace

std::optional<std::string> KippwerkService::Register(bool ownName) {
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return "kein Sitzungsbus";
    // The object goes up before the name, so a caller that finds the name finds the object as
    // well.
    if (!bus.registerVirtualObject(QString::fromLatin1(kKippwerkPath), this))
        return std::string("das Objekt ") + kKippwerkPath + " ist belegt";
    // Set before the name is tried: when the name is taken, the object stays registered and
    // Unregister still removes it.
    Registered_ = true;
    if (!ownName) return std::nullopt;
    if (!bus.registerService(QString::fromLatin1(kKippwerkService)))
        return std::string("der Busname ") + kKippwerkService + " ist belegt";
    OwnsName_ = true;
    return std::nullopt;
}

KippwerkService::~KippwerkService() {
    Unregister();
}

void KippwerkService::Unregister() {
    if (!Registered_) return;
    auto bus = QDBusConnection::sessionBus();
    bus.unregisterObject(QString::fromLatin1(kKippwerkPath));
    // Only a name that this instance claimed is given back. Both flags are then cleared, so the
    // destructor's call after an explicit one does nothing.
    if (OwnsName_) bus.unregisterService(QString::fromLatin1(kKippwerkService));
    Registered_ = false;
    OwnsName_ = false;
}

QString KippwerkService::introspect(const QString&) const {
    // The view points into a longer text and has no terminator of its own at its end, so its
    // length is passed along.
    return QString::fromUtf8(kInterfaceElement.data(),
                             static_cast<qsizetype>(kInterfaceElement.size()));
}

bool KippwerkService::handleMessage(const QDBusMessage& message,
                                    const QDBusConnection& connection) {
    if (message.interface() != QString::fromLatin1(kKippwerkInterface)) return false;
    const auto arguments = message.arguments();
    const auto refuse = [&] {
        connection.send(message.createErrorReply(QDBusError::InvalidArgs,
                                                 QStringLiteral("unexpected arguments")));
        return true;
    };
    if (message.member() == QStringLiteral("Press")) {
        // Only the number of arguments is checked; QVariant converts a value of another type
        // rather than having it refused.
        if (arguments.size() != 3) return refuse();
        // Without a handler the answer is an empty string, and the caller still gets its reply.
        const std::string answer = OnPress ? OnPress(arguments[0].toString().toStdString(),
                                                     arguments[1].toBool(), arguments[2].toBool())
                                           : std::string();
        connection.send(message.createReply(QString::fromStdString(answer)));
        return true;
    }
    if (message.member() == QStringLiteral("Flipped")) {
        if (arguments.size() != 1) return refuse();
        if (OnFlipped) OnFlipped(arguments[0].toBool());
        connection.send(message.createReply());
        return true;
    }
    return HandleWindowReport(message, connection);
}

bool KippwerkService::HandleWindowReport(const QDBusMessage& message,
                                         const QDBusConnection& connection) {
    const auto arguments = message.arguments();
    // Indexes without a bounds check, so it may be used only after the argument count has matched
    // kShapes.
    const auto text = [&arguments](int index) { return arguments[index].toString().toStdString(); };
    const auto reply = [&](std::string_view answer) {
        connection.send(message.createReply(
            QString::fromUtf8(answer.data(), static_cast<qsizetype>(answer.size()))));
        return true;
    };
    const auto done = [&] {
        connection.send(message.createReply());
        return true;
    };
    const QString member = message.member();
    struct Shape {
        const char* Member;
        qsizetype Arguments;
    };
    // Each known report with its argument count: WindowChanged with two arguments is refused, as 2
    // is not 3, while a name absent from the table returns false.
    static constexpr Shape kShapes[] = {
        {"WindowAppeared", 4}, {"WindowChanged", 3}, {"WindowActivated", 1}, {"WindowClosed", 1}};
    const auto shape = std::find_if(std::begin(kShapes), std::end(kShapes), [&](const Shape& s) {
        return member == QLatin1String(s.Member);
    });
    if (shape == std::end(kShapes)) return false;
    if (arguments.size() != shape->Arguments) {
        connection.send(message.createErrorReply(QDBusError::InvalidArgs,
                                                 QStringLiteral("unexpected arguments")));
        return true;
    }
    if (!Windows) {
        connection.send(
            message.createErrorReply(QDBusError::NotSupported, QStringLiteral("no rules here")));
        return true;
    }
    if (member == QLatin1String("WindowAppeared")) {
        reply(Windows->Appeared(text(0), text(1), text(2), arguments[3].toBool()));
    } else if (member == QLatin1String("WindowChanged")) {
        Windows->Changed(text(0), text(1), arguments[2].toBool());
        done();
    } else if (member == QLatin1String("WindowActivated")) {
        reply(Windows->Activated(text(0)));
    } else {
        // Only WindowClosed is left here, as kShapes let no other name through; a report added to
        // the table needs a branch of its own above.
        Windows->Closed(text(0));
        done();
    }
    if (OnWindowReport) OnWindowReport();
    return true;
}

}  // namespace kippwerk
