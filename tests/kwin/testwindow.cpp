// A plain window to flip: its title is the first argument; the second, where
// given, names its program (the Wayland application id, the X11 class); a
// third, "above", has the window ask to be kept above (under XWayland). Each
// line on its standard input is its new title, as a browser retitles its
// window when it switches tabs.

#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QSocketNotifier>
#include <string>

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

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // The end of the input (or none given): no titles come any more.
        if (got <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(got));
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            window.setWindowTitle(QString::fromStdString(pending.substr(0, end)));
            pending.erase(0, end + 1);
        }
    });
    return application.exec();
}
