#include "TrayIcon.h"

#include <QActionGroup>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <iostream>

#include "Application.h"
#include "DesktopNotifications.h"

namespace kippwerk {
namespace {

// The menu as drawn, for whoever watches (QT_LOGGING_RULES="kippwerk.menu.info=true").
Q_LOGGING_CATEGORY(lcMenu, "kippwerk.menu", QtWarningMsg)
// The tooltip as the icon holds it, one line each time it changes, its line
// breaks written as "\n" (QT_LOGGING_RULES="kippwerk.tooltip.info=true").
Q_LOGGING_CATEGORY(lcToolTip, "kippwerk.tooltip", QtWarningMsg)
// Every tray message also goes to stderr: a tray host may not show messages,
// and one given at the end may vanish with the icon.
Q_LOGGING_CATEGORY(lcMessage, "kippwerk.message", QtWarningMsg)

const QString kHostWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");

// Whether a StatusNotifierItem host has registered with the watcher.
QDBusMessage HostQuestion() {
    auto question = QDBusMessage::createMethodCall(
        kHostWatcher, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    question.setArguments({kHostWatcher, QStringLiteral("IsStatusNotifierHostRegistered")});
    return question;
}

bool HostRegisteredIn(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage &&
           reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
}

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48})
        icon.addFile(QStringLiteral(":/icons/kippwerk-%1.png").arg(size), QSize(size, size));
    return icon;
}

}  // namespace

TrayIcon::TrayIcon()
    : X11_(QGuiApplication::platformName() == QLatin1String("xcb")),
      HostWatch_(
          kHostWatcher, QDBusConnection::sessionBus(),
          QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration) {
    SetHint(kApplicationTitle);
    if (X11_) {
        // An XEmbed tray, or a StatusNotifierItem host there at the start.
        HostPresent_ = QSystemTrayIcon::isSystemTrayAvailable();
        MakeIcon();
        return;
    }
    // Qt asks once, as its first icon is made, whether a StatusNotifierItem
    // host has registered with the watcher, and never again: the icon waits
    // for the host. A watcher may come a moment before its host.
    QObject::connect(&HostWatch_, &QDBusServiceWatcher::serviceRegistered, &Menu_,
                     [this] { AskHost(); });
    QObject::connect(&HostWatch_, &QDBusServiceWatcher::serviceUnregistered, &Menu_,
                     [this] { HostWent(); });
    // The signal takes no arguments: a timer's slot turns it into a call.
    HostRegistered_.setSingleShot(true);
    QObject::connect(&HostRegistered_, &QTimer::timeout, &Menu_, [this] { HostCame(); });
    QDBusConnection::sessionBus().connect(kHostWatcher, kWatcherPath, kHostWatcher,
                                          QStringLiteral("StatusNotifierHostRegistered"),
                                          &HostRegistered_, SLOT(start()));
    // Asked once before the loop runs, so that the start's notices know.
    if (HostRegisteredIn(QDBusConnection::sessionBus().call(HostQuestion()))) HostCame();
}

void TrayIcon::AskHost() {
    auto* answer = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(HostQuestion()), &Menu_);
    QObject::connect(answer, &QDBusPendingCallWatcher::finished, &Menu_,
                     [this](QDBusPendingCallWatcher* answered) {
                         answered->deleteLater();
                         if (HostRegisteredIn(answered->reply())) HostCame();
                     });
}

void TrayIcon::MakeIcon() {
    Icon_.emplace(ProgramIcon());
    Icon_->setToolTip(Hint_);
    // Qt opens the context menu on the right button's press; nothing is
    // connected to the left button, so left clicks do nothing.
    Icon_->setContextMenu(&Menu_);
    if (Attached_) Icon_->show();
}

void TrayIcon::SetHint(const std::string& hint) {
    Hint_ = QString::fromStdString(hint);
    if (Icon_) Icon_->setToolTip(Hint_);
    qCInfo(lcToolTip, "tooltip: %s",
           qUtf8Printable(QString(Hint_).replace(QLatin1Char('\n'), QLatin1String("\\n"))));
}

void TrayIcon::ShowMessage(const std::string& title, const std::string& text, MessageKind kind) {
    if (X11_ && HostPresent_)
        Icon_->showMessage(QString::fromStdString(title), QString::fromStdString(text),
                           kind == MessageKind::Information ? QSystemTrayIcon::Information
                                                            : QSystemTrayIcon::Warning);
    else
        NotifyDesktop(title, text, kind);
    qCWarning(lcMessage, "%s: %s", title.c_str(), text.c_str());
}

void TrayIcon::HostCame() {
    // A host that comes again later finds the icon by itself: Qt registers
    // it anew with each watcher that comes.
    if (!Icon_) MakeIcon();
    if (HostPresent_) return;
    HostPresent_ = true;
    if (OnHostChanged) OnHostChanged(true);
}

void TrayIcon::HostWent() {
    HostPresent_ = false;
    if (OnHostChanged) OnHostChanged(false);
}

void TrayIcon::Attach(TKippF& form, std::function<WindowHandle()> foreground) {
    Foreground_ = std::move(foreground);
    if (Foreground_) {
        // On X11 Qt gives the menu to a StatusNotifierItem's host when one was
        // there as the icon was made, and draws it itself otherwise.
        const MenuWay way = MenuWayOn(!X11_ || Menu_.platformMenu() != nullptr,
                                      qgetenv("XDG_CURRENT_DESKTOP").toStdString());
        Head_.emplace(Menu_, way,
                      [&form](MenuItemId id, std::size_t index) { form.MenuClick(id, index); });
    }
    auto* radioGroup = new QActionGroup(&Menu_);
    radioGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (const TMenuItem& item : form.PopupMenu1.Items()) {
        if (item.IsSeparator()) {
            Menu_.addSeparator();
            continue;
        }
        QAction* action = Menu_.addAction(QString::fromStdString(item.Caption));
        // Items with a check mark in the menu data, and the radio items, can carry one.
        action->setCheckable(item.RadioItem || item.Checked);
        action->setChecked(item.Checked);
        if (item.RadioItem) radioGroup->addAction(action);
        const MenuItemId id = item.Id;
        QObject::connect(action, &QAction::triggered, &Menu_,
                         [this, &form, id] { Click(form, id); });
        Actions_[id] = action;
    }
    form.PopupMenu1.OnCheckChanged = [this](MenuItemId id, bool checked) {
        if (auto it = Actions_.find(id); it != Actions_.end()) it->second->setChecked(checked);
    };
    QObject::connect(&Menu_, &QMenu::aboutToShow, &Menu_, [this, &form] {
        if (Foreground_) {
            form.MenuOpening(Foreground_());
            ShowHead(form);
        }
        LogMenu(form.PopupMenu1);
    });
    Attached_ = true;
    if (Icon_) Icon_->show();
}

void TrayIcon::AdviseWithoutHost(const std::string& advice) const {
    if (HostPresent_) return;
    std::cerr << "kippwerk: kein Benachrichtigungsbereich für das Symbol. " << advice << "\n";
}

void TrayIcon::Click(TKippF& form, MenuItemId item) {
    form.MenuClick(item);
    // Qt has already flipped a checkable action by itself; the menu data decides.
    ShowCheckMarks(form.PopupMenu1);
}

void TrayIcon::ShowCheckMarks(const TPopupMenu& menu) {
    for (const TMenuItem& item : menu.Items())
        if (auto it = Actions_.find(item.Id); it != Actions_.end())
            it->second->setChecked(item.Checked);
}

void TrayIcon::RedrawHead(TKippF& form) {
    // A menu that Qt draws itself (on an XEmbed tray) was made as it opened;
    // while it is open, the foreground may be its own.
    if (!Foreground_ || Menu_.isVisible()) return;
    form.MenuOpening(Foreground_());
    ShowHead(form);
}

void TrayIcon::RedrawHeadSoon(TKippF& form) {
    if (RedrawQueued_) return;
    RedrawQueued_ = true;
    // Queued on the menu, so that none comes once the icon is gone.
    QMetaObject::invokeMethod(
        &Menu_,
        [this, &form] {
            RedrawQueued_ = false;
            RedrawHead(form);
        },
        Qt::QueuedConnection);
}

void TrayIcon::ShowHead(const TKippF& form) {
    if (Head_) Head_->Show(form.PopupMenu1.Head());
}

void TrayIcon::LogMenu(const TPopupMenu& menu) const {
    // The rules' items first, each line marked as theirs; a submenu's items indented.
    const auto logHead = [](const TMenuItem& item, const char* indent) {
        if (item.IsSeparator()) {
            qCInfo(lcMenu, "menu: top: %s---", indent);
            return;
        }
        const char* mark = !item.SubItems.empty() ? ">>>"
                           : !item.Checkable      ? "   "
                           : item.Checked         ? "[x]"
                                                  : "[ ]";
        qCInfo(lcMenu, "menu: top: %s%s %s%s", indent, mark, item.Caption.c_str(),
               item.Enabled ? "" : " (grau)");
    };
    for (const TMenuItem& item : menu.Head()) {
        logHead(item, "");
        for (const TMenuItem& subItem : item.SubItems) logHead(subItem, "    ");
    }
    for (const TMenuItem& item : menu.Items()) {
        if (item.IsSeparator()) {
            qCInfo(lcMenu, "menu: ---");
            continue;
        }
        const QAction* action = Actions_.at(item.Id);
        const char* mark = !action->isCheckable() ? "   "
                           : item.RadioItem       ? (action->isChecked() ? "(*)" : "( )")
                                                  : (action->isChecked() ? "[x]" : "[ ]");
        qCInfo(lcMenu, "menu: %s %s", mark, item.Caption.c_str());
    }
}

}  // namespace kippwerk
