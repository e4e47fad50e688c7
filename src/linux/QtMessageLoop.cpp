#include "QtMessageLoop.h"

#include <QApplication>
#include <QMetaObject>

namespace kippwerk {

void QtMessageLoop::PostQuit() {
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void QtMessageLoop::Run() {
    QApplication::exec();
}

}  // namespace kippwerk
