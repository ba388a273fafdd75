// SPDX-License-Identifier: MIT
// Keeping the screen from blanking, through the desktop's freedesktop ScreenSaver service
// on the session bus.
#pragma once

#include <QObject>
#include <QString>
#include <optional>

class QDBusPendingCallWatcher;

namespace platform::qt {

class ScreenSaverInhibitor : public QObject {
    Q_OBJECT
  public:
    ScreenSaverInhibitor(QString application, QString reason, QObject* parent);
    ~ScreenSaverInhibitor() override;

    // Asks the desktop to keep the screen on (true) or lets it blank again (false). The
    // calls never wait for the bus. With no session bus or no such service, nothing happens.
    void SetInhibited(bool on);

  private:
    void Sync();
    static void Release(uint cookie);

    QString application_;
    QString reason_;
    bool wanted_ = false;
    QDBusPendingCallWatcher* pending_ = nullptr;  // an Inhibit call on its way
    std::optional<uint> cookie_;  // what the service handed back for the inhibition held
};

}  // namespace platform::qt
