// The smallest Qt tray program, for comparison of memory: QApplication, a
// QSystemTrayIcon and a six-item QMenu, nothing else.

#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QMenu menu;
    for (int i = 0; i < 6; ++i) menu.addAction(QStringLiteral("Eintrag %1").arg(i + 1));
    QPixmap picture(24, 24);
    picture.fill(Qt::darkGreen);
    QSystemTrayIcon icon{QIcon(picture)};
    icon.setToolTip(QStringLiteral("Qt"));
    icon.setContextMenu(&menu);
    icon.show();
    return QApplication::exec();
}
