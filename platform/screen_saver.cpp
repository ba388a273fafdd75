#include "platform/screen_saver.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace platform {

namespace {
const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");
}  // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QString application, QString reason, QObject* parent)
    : QObject(parent), application_(std::move(application)), reason_(std::move(reason)) {}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
    wanted_ = false;
    asking_ = false;
    Sync();
}

void ScreenSaverInhibitor::SetInhibited(bool on) {
    // Only a change is passed on, so a service that is missing costs one failed call per
    // game rather than one per press.
    if (on == wanted_) return;
    wanted_ = on;
    Sync();
}

void ScreenSaverInhibitor::Sync() {
    if (asking_) return;  // the reply comes back here
    // The bus is connected on first use, not at start-up.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;

    if (!wanted_ && cookie_) {
        QDBusMessage release = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                              QStringLiteral("UnInhibit"));
        release << *cookie_;
        release.setAutoStartService(false);
        bus.send(release);
        cookie_.reset();
    } else if (wanted_ && !cookie_) {
        QDBusMessage inhibit =
            QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
        inhibit << application_ << reason_;
        inhibit.setAutoStartService(false);
        asking_ = true;
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(inhibit), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this](QDBusPendingCallWatcher* call) {
                    call->deleteLater();
                    asking_ = false;
                    const QDBusPendingReply<uint> reply = *call;
                    if (reply.isError()) return;  // no such service here: stay quiet
                    cookie_ = reply.value();
                    Sync();  // the clocks may have been reset meanwhile
                });
    }
}

}  // namespace platform
