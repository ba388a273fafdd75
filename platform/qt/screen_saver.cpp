// SPDX-License-Identifier: MIT
#include "platform/qt/screen_saver.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace platform::qt {

namespace {
const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");
}  // namespace

void ScreenSaverInhibitor::Release(uint cookie) {
    QDBusMessage release =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
    release << cookie;
    release.setAutoStartService(false);
    QDBusConnection::sessionBus().send(release);
}

ScreenSaverInhibitor::ScreenSaverInhibitor(QString application, QString reason, QObject* parent)
    : QObject(parent), application_(std::move(application)), reason_(std::move(reason)) {}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
    wanted_ = false;
    if (pending_) {
        // The answer to an Inhibit call is still on its way: whatever it holds is released
        // when it comes, by a watcher that outlives this object (or, should the program end
        // first, by the service when the connection goes).
        pending_->setParent(nullptr);
        QObject::disconnect(pending_, nullptr, this, nullptr);
        connect(pending_, &QDBusPendingCallWatcher::finished, pending_,
                [](QDBusPendingCallWatcher* call) {
                    call->deleteLater();
                    const QDBusPendingReply<uint> reply = *call;
                    if (!reply.isError()) Release(reply.value());
                });
        return;
    }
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
    if (pending_) return;  // the reply comes back here
    // The bus is connected on first use, not at start-up.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;

    if (!wanted_ && cookie_) {
        Release(*cookie_);
        cookie_.reset();
    } else if (wanted_ && !cookie_) {
        QDBusMessage inhibit =
            QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
        inhibit << application_ << reason_;
        inhibit.setAutoStartService(false);
        pending_ = new QDBusPendingCallWatcher(bus.asyncCall(inhibit), this);
        connect(pending_, &QDBusPendingCallWatcher::finished, this,
                [this](QDBusPendingCallWatcher* call) {
                    call->deleteLater();
                    pending_ = nullptr;
                    const QDBusPendingReply<uint> reply = *call;
                    if (reply.isError()) return;  // no such service here: stay quiet
                    cookie_ = reply.value();
                    Sync();  // the clocks may have been reset meanwhile
                });
    }
}

}  // namespace platform::qt
