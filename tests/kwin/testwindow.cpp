// A plain window to flip: its title is the first argument.

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QLabel window(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("window"));
    window.setWindowTitle(window.text());
    window.resize(320, 200);
    window.show();
    return application.exec();
}
