// Mouse-down events with the button code, shift state and position the handlers expect.
#pragma once

#include <QHash>
#include <QObject>
#include <cstdint>
#include <functional>

namespace platform {

// Button codes: one button per event.
inline constexpr std::int16_t kLeftButton = 1;
inline constexpr std::int16_t kRightButton = 2;
inline constexpr std::int16_t kMiddleButton = 4;
// Shift state: a sum of these.
inline constexpr std::int16_t kShiftMask = 1;
inline constexpr std::int16_t kCtrlMask = 2;
inline constexpr std::int16_t kAltMask = 4;

// Button, Shift, then X and Y in twips from the object's top left corner.
using MouseDownHandler = std::function<void(std::int16_t, std::int16_t, float, float)>;

// Delivers each mouse button that goes down over a watched widget to that widget's handler,
// as input of the widget's window made when the event says (see AnswerInput). Presses of
// other buttons than left, right and middle are not delivered.
class MouseDown : public QObject {
    Q_OBJECT
  public:
    explicit MouseDown(QObject* parent);
    void Watch(QWidget* widget, MouseDownHandler handler);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QHash<QObject*, MouseDownHandler> handlers_;
};

}  // namespace platform
