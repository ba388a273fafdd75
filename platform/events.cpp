#include "platform/events.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace platform {

void DoEvents() {
    if (QCoreApplication::instance() == nullptr) return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace platform
