/*
 * Loads, runs and unloads scripts in KWin over the session bus, one turn at a time. Load, Unload
 * and RunOnce wrap their work in a turn and queue it; Next starts the oldest when none is under
 * way, and the callback it hands the turn frees the queue again. Within a turn, LoadNow and
 * UnloadNow chain their bus calls, each sent from the answer to the one before. These calls hang
 * on Calls_, not on the caller's context, so a turn runs to its end even when its caller has gone.
 */
#include "KWinScripting.h"

#include <QMetaObject>
#include <QPointer>
#include <chrono>

#include "SessionBusCall.h"

namespace kippwerk {
namespace {

using namespace std::chrono_literals;

const QString kKWinService = QStringLiteral("org.kde.KWin");
const QString kScriptingPath = QStringLiteral("/Scripting");
const QString kScriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
const QString kScriptInterface = QStringLiteral("org.kde.kwin.Script");
constexpr auto kUnloadPoll = 50ms;
constexpr int kUnloadPolls = 100;  // five seconds

BusMethod Scripting(const char* method) {
    return {kKWinService, kScriptingPath, kScriptingInterface, QString::fromLatin1(method)};
}

bool Failed(const QDBusMessage& reply) {
    return reply.type() != QDBusMessage::ReplyMessage;
}

// Whether a script of that name is loaded; nullopt when KWin did not answer.
void AskLoaded(const QString& pluginName, QObject* context,
               std::function<void(std::optional<bool>)> done) {
    SessionBusCallLater(Scripting("isScriptLoaded"), {pluginName}, context,
                        [done = std::move(done)](const QDBusMessage& reply) {
                            if (Failed(reply)) return done(std::nullopt);
                            done(reply.arguments().value(0).toBool());
                        });
}

// KWin drops an unloaded script later; a new one of that name registered
// before then would lose its shortcut when the old one goes.
void AwaitUnloaded(const QString& pluginName, QObject* context, int pollsLeft,
                   std::function<void(bool)> done) {
    AskLoaded(pluginName, context,
              [pluginName, context, pollsLeft, done = std::move(done)](std::optional<bool> loaded) {
                  if (!loaded) return done(false);
                  if (!*loaded) return done(true);
                  // The first question goes out at once, then up to 100 more, 50 ms apart: 101 in
                  // all when started with kUnloadPolls.
                  if (pollsLeft <= 0) return done(false);
                  After(kUnloadPoll, context, [pluginName, context, pollsLeft, done] {
                      AwaitUnloaded(pluginName, context, pollsLeft - 1, done);
                  });
              });
}

}  // namespace

KWinScripting::KWinScripting() {
    const auto reply =
        SessionBusCall(kKWinService, QStringLiteral("/KWin"), QStringLiteral("org.kde.KWin"),
                       QStringLiteral("supportInformation"));
    // A failed call passes an empty text on to the parser, whose verdict then replaces the
    // member's default.
    const QString text = Failed(reply) || reply.arguments().isEmpty()
                             ? QString()
                             : reply.arguments().constFirst().toString();
    Generation_ = KWinGenerationFromSupportInformation(text.toStdString());
}

void KWinScripting::Enqueue(Turn turn) {
    Turns_.push_back(std::move(turn));
    // When idle, the turn starts inside this call. Between a turn's end and the Next it posted,
    // Busy_ is already false: a turn enqueued then makes Next start the oldest one waiting, so the
    // order holds, and the posted Next returns if that turn is still busy.
    if (!Busy_) Next();
}

void KWinScripting::Next() {
    if (Busy_ || Turns_.empty()) return;
    Busy_ = true;
    // This function object dies when Next returns, while its bus calls may still be open, so a
    // turn must copy into its callbacks whatever they need later.
    auto turn = std::move(Turns_.front());
    Turns_.pop_front();
    // Every path through a turn must end in this callback, failures included; otherwise Busy_
    // stays set and the queue stands still.
    turn([this] {
        Busy_ = false;
        // From the loop: a turn that ends within its caller's call starts no other in there.
        QMetaObject::invokeMethod(
            &Calls_, [this] { Next(); }, Qt::QueuedConnection);
    });
}

void KWinScripting::Load(const QString& file, const QString& pluginName, QObject* context,
                         std::function<void(std::optional<QString>)> done) {
    Enqueue([this, file, pluginName, guard = QPointer<QObject>(context),
             done = std::move(done)](std::function<void()> finished) {
        LoadNow(file, pluginName, [guard, done, finished](std::optional<QString> error) {
            // The queue is freed first and in any case; only done depends on the caller still
            // being there.
            finished();
            if (guard) done(std::move(error));
        });
    });
}

void KWinScripting::Unload(const QString& pluginName, QObject* context,
                           std::function<void(bool)> done) {
    Enqueue([this, pluginName, guard = QPointer<QObject>(context),
             done = std::move(done)](std::function<void()> finished) {
        UnloadNow(pluginName, [guard, done, finished](bool unloaded) {
            finished();
            if (guard) done(unloaded);
        });
    });
}

void KWinScripting::RunOnce(const QString& file, const QString& pluginName, QObject* context,
                            std::function<void(std::optional<QString>)> done) {
    Enqueue([this, file, pluginName, guard = QPointer<QObject>(context),
             done = std::move(done)](std::function<void()> finished) {
        LoadNow(file, pluginName,
                [this, pluginName, guard, done, finished](std::optional<QString> error) {
                    // Unloading follows a failed load too, because KWin may have taken the script
                    // and then failed to run it. The caller learns the load's error, not whether
                    // the unload worked.
                    UnloadNow(pluginName, [guard, done, finished, error](bool) {
                        finished();
                        if (guard) done(error);
                    });
                });
    });
}

void KWinScripting::LoadNow(const QString& file, const QString& pluginName,
                            std::function<void(std::optional<QString>)> done) {
    QObject* context = &Calls_;
    const auto generation = Generation_;
    // `before` lists the scripts' objects as they were before this one came.
    auto run = [generation, context, done](const std::string& before, const QDBusMessage& loaded) {
        if (Failed(loaded))
            return done(QStringLiteral("KWin nahm das Skript nicht an: ") + loaded.errorMessage());
        // Where numbers follow the count, take scripts 0 and 1 with 0 unloaded since: one is left,
        // so the new script is numbered 1 as well. `before` already lists object 1, which is the
        // older script's, and `start` is called instead of `run` on that path.
        const int id = loaded.arguments().value(0).toInt();
        // The bus call can succeed while KWin refuses the script; a negative number tells so.
        if (id < 0) return done(QStringLiteral("KWin nahm das Skript nicht an"));
        auto ran = [done](const QDBusMessage& reply) {
            if (Failed(reply))
                return done(QStringLiteral("KWin führte das Skript nicht aus: ") +
                            reply.errorMessage());
            done(std::nullopt);
        };
        // Its number is another script's, whose object keeps the path: KWin's
        // own start runs every script loaded that is not running yet.
        if (KWinScriptObjectListed(generation, before, id))
            return SessionBusCallLater(Scripting("start"), {}, context, ran);
        const auto path = QString::fromStdString(KWinScriptObjectPath(generation, id));
        SessionBusCallLater({kKWinService, path, kScriptInterface, QStringLiteral("run")}, {},
                            context, ran);
    };
    UnloadNow(pluginName, [file, pluginName, generation, context, done,
                           run = std::move(run)](bool unloaded) {
        // False means that KWin did not answer or that the script was still loaded at the last
        // poll; nothing is loaded then.
        if (!unloaded)
            return done(QStringLiteral("ein früheres Kippwerk-Skript bleibt in KWin geladen"));
        const auto parent = QString::fromStdString(KWinScriptsParentPath(generation));
        // Asked before loadScript: afterwards the list could hold the new script's own object, and
        // its number would look taken.
        SessionBusCallLater(
            {kKWinService, parent, QStringLiteral("org.freedesktop.DBus.Introspectable"),
             QStringLiteral("Introspect")},
            {}, context, [file, pluginName, context, run](const QDBusMessage& objects) {
                const auto before = Failed(objects)
                                        ? std::string()
                                        : objects.arguments().value(0).toString().toStdString();
                SessionBusCallLater(
                    Scripting("loadScript"), {file, pluginName}, context,
                    [before, run](const QDBusMessage& loaded) { run(before, loaded); });
            });
    });
}

void KWinScripting::UnloadNow(const QString& pluginName, std::function<void(bool)> done) {
    QObject* context = &Calls_;
    AskLoaded(pluginName, context,
              [pluginName, context, done = std::move(done)](std::optional<bool> loaded) {
                  if (!loaded) return done(false);
                  if (!*loaded) return done(true);
                  SessionBusCallLater(Scripting("unloadScript"), {pluginName}, context,
                                      [pluginName, context, done](const QDBusMessage&) {
                                          // The answer to unloadScript is not looked at, not even
                                          // an error: only the polling decides whether the script
                                          // is gone.
                                          AwaitUnloaded(pluginName, context, kUnloadPolls, done);
                                      });
              });
}

}  // namespace kippwerk
