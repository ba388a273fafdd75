// SPDX-License-Identifier: MIT
// Keeping the screen from blanking on a Wayland compositor that offers the idle-inhibit
// protocol (sway and the other wlroots compositors, which have neither the portal's
// Inhibit nor the ScreenSaver service): an inhibitor on the window's own surface, which the
// compositor honours while the surface is visible.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

struct wl_display;
struct wl_event_queue;
struct wl_registry;
struct wl_surface;
struct zwp_idle_inhibit_manager_v1;
struct zwp_idle_inhibitor_v1;

namespace platform::qt {

class WaylandIdleInhibitor : public QObject {
  public:
    // For the window of `widget`; nothing at all unless the program runs on Wayland and
    // the compositor offers the protocol (asked once, here).
    explicit WaylandIdleInhibitor(QWidget* widget);
    ~WaylandIdleInhibitor() override;

    // Whether the compositor offers the protocol.
    bool Offered() const { return manager_ != nullptr; }
    // Inhibits idle on the window's surface (true) or lets go (false). Nothing waits for
    // the compositor; a surface made anew while it is on gets an inhibitor of its own.
    void SetInhibited(bool on);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Sync();

    QPointer<QWidget> widget_;
    bool watchingWindow_ = false;
    bool wanted_ = false;
    wl_display* display_ = nullptr;
    wl_event_queue* queue_ = nullptr;
    wl_registry* registry_ = nullptr;
    zwp_idle_inhibit_manager_v1* manager_ = nullptr;
    zwp_idle_inhibitor_v1* inhibitor_ = nullptr;
    wl_surface* inhibited_ = nullptr;  // the surface the inhibitor is on
};

}  // namespace platform::qt
