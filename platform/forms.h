// SPDX-License-Identifier: MIT
// The forms layer: the program's windows described in plain C++. A form (a top-level
// window) holds labels, push buttons, a picture box and timers; every position and size is
// in twips (1440 to the inch, so 15 to a pixel at 96 DPI) and every font is named by the
// face the program was designed with. A toolkit backend (platform/qt, platform/win32)
// realises them; nothing here names a toolkit.
//
// Everything runs on the thread of the event loop. Input and ticks reach their handlers in
// the order they happened (see Timeline), one handler at a time.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "platform/mouse_buttons.h"

namespace platform {

inline constexpr int kTwipsPerInch = 1440;

// Twips to whole pixels at `dpi` dots per inch, rounded to the nearest; and pixels back to
// twips, as mouse positions are reported.
inline int TwipsToPixels(int twips, double dpi) {
    return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}
inline float PixelsToTwips(double pixels, double dpi) {
    return static_cast<float>(pixels * kTwipsPerInch / dpi);
}

// Left, top, width and height in twips, in the client area of the form.
struct Box {
    int left, top, width, height;
};

// Where the face is not installed, the backend shows a metric-compatible stand-in.
struct Font {
    const char* face;
    double points;
    bool bold;
};

// Button (kLeftButton, kRightButton, kMiddleButton), Shift (a sum of the masks), then X
// and Y in twips from the top left corner of the object pressed.
using MouseDownHandler =
    std::function<void(std::int16_t Button, std::int16_t Shift, float X, float Y)>;

class CommandButton;
struct BackendAccess;  // each backend's own way to its parts, where a control has none

// A top-level window with the program's icon, a fixed single border with a close box only,
// and a client area of `width` x `height` twips. It is created hidden. Closing it (its
// close box, the window manager, or Close) hides it and stops everything in it: its timers,
// the input still waiting for it, keeping the screen awake. The object lives on until its
// owner destroys it, so a handler of it that is still running never loses it.
class Form {
  public:
    Form(std::string_view name, std::string_view caption, int width, int height);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Shows the form without blocking; one already shown comes to the front.
    void Show();
    void Close();
    // Shown and not closed since.
    bool IsOpen() const;

    // A mouse button going down on the form's background.
    void OnMouseDown(MouseDownHandler handler);
    // The keyboard focus moves through these buttons in this order; the first has it when
    // the form opens.
    //
    // Keys: the forms layer gives the program none of its own; Tab moves the focus, and
    // Space and Enter click the button that has it. On Qt a key goes to the focused widget:
    // Tab to Qt's focus chain, Space to QPushButton, Enter to PushButton::keyPressEvent
    // (qt/push_button.cpp). On Win32 the message loop hands every key for an open form to
    // IsDialogMessageW (HandledAsDialog, win32/input.cpp), which moves the focus and
    // clicks, so FormProc and the controls' procedures never see a key: a key of the
    // program's own would be taken out in HandledAsDialog, before IsDialogMessageW.
    void TabOrder(std::initializer_list<const CommandButton*> buttons);

    struct Impl;  // the backend's

  private:
    // For the backend only: the controls it places on the form, and its own access.
    friend class Label;
    friend class CommandButton;
    friend class PictureBox;
    friend struct BackendAccess;
    Impl& impl() const { return *impl_; }

    std::unique_ptr<Impl> impl_;
};

// Text shown left- and top-aligned, wrapped at word boundaries inside its box, with what
// does not fit cut off. It never takes the focus; a press on it is its own mouse-down, or
// the form's where it has no handler.
class Label {
  public:
    Label(Form& form, std::string_view name, Box box, Font font, std::string_view caption);
    ~Label();
    Label(const Label&) = delete;
    Label& operator=(const Label&) = delete;

    void SetCaption(std::string_view caption);
    void OnMouseDown(MouseDownHandler handler);
    // One line that is always whole: where the caption is wider than the label, its font
    // shrinks just enough for it to fit; where it fits, the font is the label's own.
    void ShrinkToFit();

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

// A push button whose caption wraps inside it. The left button clicks it, and so do Space
// and Enter while it has the focus; right and middle presses on it are nothing at all.
class CommandButton {
  public:
    CommandButton(Form& form, std::string_view name, Box box, Font font, std::string_view caption);
    ~CommandButton();
    CommandButton(const CommandButton&) = delete;
    CommandButton& operator=(const CommandButton&) = delete;

    void OnClick(std::function<void()> handler);

    struct Impl;

  private:
    friend class Form;  // for the tab order
    Impl& impl() const { return *impl_; }

    std::unique_ptr<Impl> impl_;
};

// A picture box showing the program's icon (the pawn).
class PictureBox {
  public:
    PictureBox(Form& form, std::string_view name, Box box);
    ~PictureBox();
    PictureBox(const PictureBox&) = delete;
    PictureBox& operator=(const PictureBox&) = delete;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

// A periodic timer of a form that keeps its rate: tick n falls due exactly n intervals
// after the form created it, on the monotonic clock, and is delivered in its place among
// the form's input, however late the loop gets to it. It ticks until the form closes.
class Timer {
  public:
    Timer(Form& form, std::string_view name, std::chrono::milliseconds interval);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void OnTimer(std::function<void()> handler);
    // While quiet the timer keeps its phase, but its ticks are not delivered and nothing
    // wakes for them: the form says they would change nothing.
    void SetQuiet(bool quiet);

  private:
    std::function<void()> handler_;
    std::uint64_t id_;
};

// Keeps the screen from blanking while the form wants it. Only changes are passed on, and
// never wait for the desktop; where the desktop offers no way, nothing happens. It lets go
// when the form closes.
class KeepAwake {
  public:
    KeepAwake(Form& form, std::string_view application, std::string_view reason);
    ~KeepAwake();
    KeepAwake(const KeepAwake&) = delete;
    KeepAwake& operator=(const KeepAwake&) = delete;

    void Set(bool on);

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

// The program's name and version, as the desktop shows them.
struct Identity {
    const char* name;  // the program's name, as its binary is called
    const char* version;
    const char* id;  // its id on the desktop: desktop entry, icon, Wayland app id
};

// The toolkit's application: one per program, made before any form.
class Application {
  public:
    Application(int& argc, char** argv, Identity identity);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Runs the event loop until the last form has closed; the program's exit status.
    int Run();

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
