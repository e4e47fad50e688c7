/*
 * Runs Qt's event loop as the application's own, blocking in Run until a quit arrives.
 */
#include "QtMessageLoop.h"

#include <QApplication>
#include <QMetaObject>

namespace kippwerk {

void QtMessageLoop::PostQuit() {
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void QtMessageLoop::Run(const std::function<bool()>& /*ended*/) {
    QApplication::exec();
}

}  // namespace kippwerk
