// SPDX-License-Identifier: MIT
// Keeping the screen from blanking, through the desktop's services on the session bus: the
// desktop portal first (what sandboxed programs can reach, and what most desktops offer
// now), else the freedesktop ScreenSaver service (GNOME and KDE before the portal).
#pragma once

#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <optional>
#include <variant>

class QDBusMessage;
class QDBusPendingCallWatcher;

namespace platform::qt {

class IdleInhibitor : public QObject {
    Q_OBJECT
  public:
    IdleInhibitor(QString application, QString reason, QObject* parent);
    ~IdleInhibitor() override;

    // Asks the desktop to keep the screen on (true) or lets it blank again (false); nothing
    // waits for the bus. An answer that comes after the screen was let go is let go at once.
    // With no session bus or neither service, nothing is asked and nothing is said.
    void SetInhibited(bool on);

  private:
    // What the desktop handed back for the inhibition it holds: the portal's request, or
    // the ScreenSaver service's cookie.
    using Held = std::variant<QDBusObjectPath, uint>;

    void Sync();
    void AskPortal();
    void AskScreenSaver();
    // What an answer to an Inhibit call holds, if anything.
    using Take = std::optional<Held> (*)(QDBusPendingCallWatcher*);
    template <typename Reply>
    static std::optional<Held> Answer(QDBusPendingCallWatcher* call);
    // Sends `inhibit` without waiting; its answer, when it comes, is what `take` makes of it.
    void Ask(const QDBusMessage& inhibit, Take take, bool fromPortal);
    static void Release(const Held& held);

    QString application_;
    QString reason_;
    bool wanted_ = false;
    bool noPortal_ = false;   // the portal did not answer once: the ScreenSaver service only
    bool noService_ = false;  // nor did the ScreenSaver service: nothing to ask
    QDBusPendingCallWatcher* pending_ = nullptr;  // an Inhibit call on its way...
    Take take_ = nullptr;                         // ...and what its answer holds
    std::optional<Held> held_;
};

}  // namespace platform::qt
