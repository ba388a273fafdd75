// SPDX-License-Identifier: MIT
// A push button as the program expects one: its caption wraps at word boundaries inside the
// button, only the left mouse button presses it, and Space or Enter clicks it while it has
// the focus.
#pragma once

#include <QPushButton>
#include <cstdint>
#include <functional>
#include <optional>

namespace platform::qt {

class PushButton : public QPushButton {
    Q_OBJECT
  public:
    PushButton(const QString& caption, QWidget* parent);

    // The window system's time stamp of the last mouse or key event the button took: the
    // one that made a click, when the click signal comes.
    std::optional<std::uint32_t> LastInputStamp() const { return lastInputStamp_; }

    // A finger (the touch point's id) down at a point of the window (its coordinates)
    // outside the button that Qt delivered to the button, with the stamp and the modifiers
    // of its event.
    std::function<void(int finger, const QPointF& at, std::uint64_t stamp,
                       Qt::KeyboardModifiers modifiers)>
        touchElsewhere;

    // Clicked by a finger that went down on it among another widget's touches, with the
    // stamp of its event.
    void ClickBy(std::uint64_t stamp) {
        lastInputStamp_ = static_cast<std::uint32_t>(stamp);
        click();
    }

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A right or middle press on a button is not a press anywhere else: it is swallowed
    // here instead of travelling on to the window beneath.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    std::optional<std::uint32_t> lastInputStamp_;
    std::optional<int> finger_;  // the touch point down on the button
};

}  // namespace platform::qt
