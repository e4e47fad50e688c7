// A plain window to flip: its title is the first argument; the second, where
// given, names its program (the Wayland application id, the X11 class); a
// third, "above", has the window ask to be kept above (under XWayland).

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc > 2) {
        const QString program = QString::fromLocal8Bit(argv[2]);
        QApplication::setApplicationName(program);
        QApplication::setDesktopFileName(program);
    }
    QLabel window(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("window"));
    window.setWindowTitle(window.text());
    if (argc > 3 && QString::fromLocal8Bit(argv[3]) == QStringLiteral("above"))
        window.setWindowFlag(Qt::WindowStaysOnTopHint);
    window.resize(320, 200);
    window.show();
    return application.exec();
}
