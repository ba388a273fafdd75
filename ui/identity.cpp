/*
 * Fills in Qt's process-wide application identity.
 */
#include "ui/identity.h"

#include <QGuiApplication>

namespace tempolino {

void ApplyIdentity() {
    QGuiApplication::setApplicationName(QStringLiteral("tempolino"));
    // QStringLiteral needs TEMPOLINO_VERSION to be defined as a string literal.
    QGuiApplication::setApplicationVersion(QStringLiteral(TEMPOLINO_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("tempolino"));
}

}  // namespace tempolino
