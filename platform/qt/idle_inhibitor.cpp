// SPDX-License-Identifier: MIT
#include "platform/qt/idle_inhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>
#include <chrono>
#include <thread>

namespace platform::qt {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalInhibit = QStringLiteral("org.freedesktop.portal.Inhibit");
const QString kPortalRequest = QStringLiteral("org.freedesktop.portal.Request");
constexpr uint kPortalIdle = 8;  // inhibit the session going idle: the screen blanking
// How long the end waits for an Inhibit answer still on its way.
constexpr auto kAnswerPatience = std::chrono::milliseconds(250);

const QString kScreenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

}  // namespace

IdleInhibitor::IdleInhibitor(QString application, QString reason, QObject* parent)
    : QObject(parent), application_(std::move(application)), reason_(std::move(reason)) {}

IdleInhibitor::~IdleInhibitor() {
    wanted_ = false;
    if (pending_) {
        // The answer to an Inhibit call is still on its way, and the program may be ending,
        // its loop gone before the answer would be delivered: it is waited for a moment (it
        // is received on the bus's own thread), and what it holds given back at once.
        const auto until = std::chrono::steady_clock::now() + kAnswerPatience;
        while (!pending_->isFinished() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (pending_->isFinished()) {
            if (const auto held = take_(pending_)) Release(*held);
            delete pending_;
            pending_ = nullptr;
            return;
        }
        // Later still: whatever it holds is released when it comes, by a watcher that
        // outlives this object (or, should the program end first, by the service when the
        // connection goes).
        pending_->setParent(nullptr);
        QObject::disconnect(pending_, nullptr, this, nullptr);
        connect(pending_, &QDBusPendingCallWatcher::finished, pending_,
                [take = take_](QDBusPendingCallWatcher* call) {
                    call->deleteLater();
                    if (const auto held = take(call)) Release(*held);
                });
        return;
    }
    Sync();
}

// Called only with a change (AwakeRule), so a desktop without either service costs one
// failed call per game rather than one per press.
void IdleInhibitor::SetInhibited(bool on) {
    wanted_ = on;
    Sync();
}

void IdleInhibitor::Sync() {
    if (pending_) return;  // the answer comes back here
    // The bus is connected on first use, not at start-up.
    if (noService_ || !QDBusConnection::sessionBus().isConnected()) return;
    if (!wanted_ && held_) {
        Release(*held_);
        held_.reset();
    } else if (wanted_ && !held_) {
        noPortal_ ? AskScreenSaver() : AskPortal();
    }
}

void IdleInhibitor::AskPortal() {
    QDBusMessage inhibit = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, kPortalInhibit, QStringLiteral("Inhibit"));
    inhibit << QString() << kPortalIdle << QVariantMap{{QStringLiteral("reason"), reason_}};
    Ask(inhibit, &Answer<QDBusObjectPath>, true);
}

void IdleInhibitor::AskScreenSaver() {
    QDBusMessage inhibit = QDBusMessage::createMethodCall(kScreenSaver, kScreenSaverPath,
                                                          kScreenSaver, QStringLiteral("Inhibit"));
    inhibit << application_ << reason_;
    inhibit.setAutoStartService(false);
    Ask(inhibit, &Answer<uint>, false);
}

template <typename Reply>
std::optional<IdleInhibitor::Held> IdleInhibitor::Answer(QDBusPendingCallWatcher* call) {
    const QDBusPendingReply<Reply> reply = *call;
    if (reply.isError()) return std::nullopt;
    return Held(reply.value());
}

void IdleInhibitor::Ask(const QDBusMessage& inhibit, Take take, bool fromPortal) {
    auto* call =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(inhibit), this);
    pending_ = call;
    take_ = take;
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, fromPortal](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                pending_ = nullptr;
                held_ = take_(answered);
                if (!held_ && fromPortal) {
                    noPortal_ = true;  // no portal here: the ScreenSaver service, if any
                    Sync();
                    return;
                }
                // Neither service here: nothing more to ask. Else the clocks may have been
                // reset meanwhile.
                if (!held_) noService_ = true;
                Sync();
            });
}

void IdleInhibitor::Release(const Held& held) {
    QDBusMessage release;
    if (const auto* request = std::get_if<QDBusObjectPath>(&held)) {
        release = QDBusMessage::createMethodCall(kPortalService, request->path(), kPortalRequest,
                                                 QStringLiteral("Close"));
    } else {
        release = QDBusMessage::createMethodCall(kScreenSaver, kScreenSaverPath, kScreenSaver,
                                                 QStringLiteral("UnInhibit"));
        release << std::get<uint>(held);
    }
    release.setAutoStartService(false);
    QDBusConnection::sessionBus().send(release);
}

}  // namespace platform::qt
