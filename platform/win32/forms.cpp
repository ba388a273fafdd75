// SPDX-License-Identifier: MIT
// The forms layer on the Win32 API: each form a top-level window, each object a real child
// control, fonts by name at the screen's DPI, the default colours.
#include "platform/win32/win32.h"  // windows.h, before the headers that build on it

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/win32/twips.h"
#include "platform/timeline.h"

namespace platform {

using win32::FontPixels;
using win32::MakeFont;
using win32::MakeFontOfPixels;
using win32::ScreenDpi;
using win32::Wide;
using win32::WindowDpi;

namespace {

constexpr int kProgramIcon = 1;  // the pawn, resource 1 of the program
constexpr UINT_PTR kLabelSubclass = 1;

const wchar_t* const kFormClass = L"TempolinoForm";

LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Windows' controls have no names of their own. Each carries its name in a window property
// holding a global atom, so that a tool in another process (GetPropW, GlobalGetAtomNameW)
// finds a control by its name, as accessibility tools find Qt's by their object names.
constexpr wchar_t kNameProperty[] = L"Tempolino.Name";

void SetName(HWND window, std::string_view name) {
    if (const ATOM atom = GlobalAddAtomW(Wide(name).c_str())) {
        SetPropW(window, kNameProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(atom)));
    }
}

// A window's properties go before the window does; its name's atom with them.
void ForgetName(HWND window) {
    if (const HANDLE atom = RemovePropW(window, kNameProperty)) {
        GlobalDeleteAtom(static_cast<ATOM>(reinterpret_cast<UINT_PTR>(atom)));
    }
}

void DestroyNamed(HWND window) {
    ForgetName(window);
    DestroyWindow(window);
}

// Each control's own record in the form (its twips, its font, what its messages reach)
// hangs on its window, so that the form finds it from the control's handle, as WM_COMMAND
// and the DPI change give it, for as long as the control is there, and no longer.
constexpr wchar_t kPlacedProperty[] = L"Tempolino.Placed";

}  // namespace

// A control of a form, as the form lays it out and routes its messages. The control's
// object owns it.
struct Placed {
    HWND control = nullptr;  // null once the form, and the window with it, has gone
    Box box{};
    std::optional<Font> font;
    HFONT made = nullptr;                    // its font at the form's DPI
    Label::Impl* label = nullptr;            // a label, whose DPI goes with the form's
    std::function<void()>* click = nullptr;  // a button's click handler

    Placed() = default;
    Placed(const Placed&) = delete;
    Placed& operator=(const Placed&) = delete;
    // After the control's window: a font is let go only once nothing shows it.
    ~Placed() {
        if (made) DeleteObject(made);
    }
};

namespace {

// The record of `control` if it is one of `form`'s own controls, still there; else null.
Placed* PlacedIn(HWND form, HWND control) {
    if (!control || GetParent(control) != form) return nullptr;
    return static_cast<Placed*>(GetPropW(control, kPlacedProperty));
}

// Visits each control of `form` that is still there, with its record.
template <typename Visit>
void ForEachPlaced(HWND form, Visit visit) {
    std::vector<HWND> children;
    EnumChildWindows(
        form,
        [](HWND child, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    for (HWND child : children) {
        if (Placed* place = PlacedIn(form, child)) visit(*place);
    }
}

// A control going before its form: its window, its name and its record with it.
void DestroyPlaced(Placed& place) {
    if (!place.control) return;  // went with the form's window
    RemovePropW(place.control, kPlacedProperty);
    DestroyNamed(std::exchange(place.control, nullptr));
}

}  // namespace

struct Form::Impl {
    Form* form = nullptr;
    HWND window = nullptr;
    SIZE dpi{96, 96};
    bool open = false;
    MouseDownHandler mouseDown;
    std::weak_ptr<AwakeRule> awake;
    int width = 0, height = 0;  // the client area, in twips
    int nextId = 100;
    HWND firstFocus = nullptr;
    HWND lastFocus = nullptr;

    // Makes the control of `place`, in the form at `box`, and hangs the record on it.
    void AddChild(Placed& place, const wchar_t* type, std::string_view name, DWORD style, Box box,
                  std::string_view text, const Font* font) {
        const int id = nextId++;
        HWND child = CreateWindowExW(
            0, type, Wide(text).c_str(), WS_CHILD | WS_VISIBLE | style,
            TwipsToPixels(box.left, dpi.cx), TwipsToPixels(box.top, dpi.cy),
            TwipsToPixels(box.width, dpi.cx), TwipsToPixels(box.height, dpi.cy), window,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
        if (!child) win32::Fatal("making a control of the window");
        SetName(child, name);
        place.control = child;
        place.box = box;
        SetPropW(child, kPlacedProperty, &place);
        if (font) {
            place.font = *font;
            place.made = MakeFont(*font, dpi.cy);
            SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(place.made), FALSE);
        }
    }

    // The click handler of `control`, if it is a button of the form, still there.
    std::function<void()>* ClickOf(HWND control) const {
        const Placed* place = PlacedIn(window, control);
        return place ? place->click : nullptr;
    }

    // The window's frame for a client area of the form's twips at the system's DPI.
    SIZE Frame() const;
    // The window sized so that its client area is the form's twips at the form's DPI.
    void FitClient();
    // Everything laid out afresh from its twips, with fonts made anew, at `to` DPI.
    void Rescale(SIZE to);

    void Closed() {
        if (!open) return;
        open = false;
        ShowWindow(window, SW_HIDE);
        StopForm(form, awake);
        win32::FormClosed(window);
    }
};

struct Label::Impl {
    const Form* form = nullptr;
    HWND control = nullptr;
    Placed place;
    int dpi = 96;
    MouseDownHandler mouseDown;
    Font font{};
    std::optional<Font> shrinkFrom;  // the label's own font, where it shrinks to fit
    HFONT fitted = nullptr;          // the font it shows then, its own
    int drop = 0;                    // how far its text is put down, onto its own font's baseline

    ~Impl() {
        if (fitted) DeleteObject(fitted);
    }

    // The largest pixel height, up to the label's own, at which the text is one whole line.
    void Fit() {
        const int length = GetWindowTextLengthW(control);
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        GetWindowTextW(control, text.data(), length + 1);
        text.resize(static_cast<std::size_t>(length));
        RECT box{};
        GetClientRect(control, &box);
        HDC dc = GetDC(control);
        const auto widthAt = [&](int pixels, HFONT* made) {
            *made = MakeFontOfPixels(*shrinkFrom, pixels);
            const HGDIOBJ old = SelectObject(dc, *made);
            SIZE size{};
            GetTextExtentPoint32W(dc, text.c_str(), length, &size);
            SelectObject(dc, old);
            return size.cx;
        };
        int pixels = FontPixels(*shrinkFrom, dpi);
        HFONT font = nullptr;
        const LONG wide = widthAt(pixels, &font);
        if (wide > box.right && wide > 0) {
            for (pixels = pixels * box.right / wide; pixels > 1; --pixels) {
                DeleteObject(font);
                if (widthAt(pixels, &font) <= box.right) break;
            }
        }
        // On the baseline of its own font, as the face beside it: a smaller font at the top
        // would lift the digits above the other face's.
        const auto ascentOf = [&](HFONT of) {
            const HGDIOBJ old = SelectObject(dc, of);
            TEXTMETRICW metrics{};
            GetTextMetricsW(dc, &metrics);
            SelectObject(dc, old);
            return metrics.tmAscent;
        };
        HFONT own = MakeFontOfPixels(*shrinkFrom, FontPixels(*shrinkFrom, dpi));
        drop = std::max(0, static_cast<int>(ascentOf(own) - ascentOf(font)));
        DeleteObject(own);
        ReleaseDC(control, dc);
        // The control repaints as it takes the font, with the one it is given.
        const HFONT shown = std::exchange(fitted, font);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        if (shown) DeleteObject(shown);
    }

    // The STATIC class draws its text at its top; a label put down onto its baseline is
    // drawn here, as the class draws it otherwise.
    void Paint() {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(control, &paint);
        RECT box{};
        GetClientRect(control, &box);
        const auto brush = reinterpret_cast<HBRUSH>(
            SendMessageW(GetParent(control), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                         reinterpret_cast<LPARAM>(control)));
        FillRect(dc, &box, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
        const int length = GetWindowTextLengthW(control);
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        GetWindowTextW(control, text.data(), length + 1);
        const HGDIOBJ old = SelectObject(dc, fitted);
        SetBkMode(dc, TRANSPARENT);
        box.top += drop;
        DrawTextW(dc, text.c_str(), length, &box, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, old);
        EndPaint(control, &paint);
    }
};
struct CommandButton::Impl {
    HWND control = nullptr;
    std::function<void()> click;
    Placed place;
};
struct PictureBox::Impl {
    HWND control = nullptr;
    Placed place;
    HICON icon = nullptr;  // its own, at its size; the control does not free it
};

namespace {

constexpr UINT kDpiChanged = 0x02E0;  // WM_DPICHANGED, Windows 8.1 and later

constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT;

}  // namespace

SIZE Form::Impl::Frame() const {
    RECT frame{0, 0, TwipsToPixels(width, dpi.cx), TwipsToPixels(height, dpi.cy)};
    AdjustWindowRectEx(&frame, kFormStyle, FALSE, kFormExStyle);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

void Form::Impl::FitClient() {
    // Measured, not computed: the frame is whatever Windows draws at the window's DPI.
    RECT client, outside;
    GetClientRect(window, &client);
    GetWindowRect(window, &outside);
    const int dx = TwipsToPixels(width, dpi.cx) - client.right;
    const int dy = TwipsToPixels(height, dpi.cy) - client.bottom;
    if (dx == 0 && dy == 0) return;
    SetWindowPos(window, nullptr, 0, 0, outside.right - outside.left + dx,
                 outside.bottom - outside.top + dy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::Impl::Rescale(SIZE to) {
    dpi = to;
    ForEachPlaced(window, [&](Placed& place) {
        SetWindowPos(place.control, nullptr, TwipsToPixels(place.box.left, dpi.cx),
                     TwipsToPixels(place.box.top, dpi.cy), TwipsToPixels(place.box.width, dpi.cx),
                     TwipsToPixels(place.box.height, dpi.cy), SWP_NOZORDER | SWP_NOACTIVATE);
        if (place.font) {
            HFONT made = MakeFont(*place.font, dpi.cy);
            SendMessageW(place.control, WM_SETFONT, reinterpret_cast<WPARAM>(made), TRUE);
            DeleteObject(place.made);
            place.made = made;
        }
        if (place.label) {
            place.label->dpi = dpi.cx;
            if (place.label->shrinkFrom) place.label->Fit();
        }
    });
}

namespace {

// No key reaches this procedure, nor a control's: the message loop gives keys for an open
// form to IsDialogMessageW first (HandledAsDialog, input.cpp), which takes them all.
LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* impl = reinterpret_cast<Form::Impl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!impl) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            win32::QueueButtonMessage(impl->form, window, message, wParam, lParam, impl->dpi.cx,
                                      impl->mouseDown);
            return 0;
        case win32::kPointerDown:
            if (win32::QueuePointerDown(impl->form, window, wParam, lParam, impl->dpi.cx,
                                        impl->mouseDown)) {
                return 0;  // answered: no mouse message is made of it
            }
            break;
        case win32::kTabletQuerySystemGestureStatus:
            // Holding a finger down is a move, not a right click.
            return win32::kTabletDisablePressAndHold;
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED) {
                // By the control's handle, which only a control still there answers to.
                const auto* click = impl->ClickOf(reinterpret_cast<HWND>(lParam));
                if (click && *click) win32::QueueInput(impl->form, *click);
                return 0;
            }
            break;
        case kDpiChanged: {
            // Moved to a monitor of another DPI: every object from its twips again, the
            // fonts made anew, and the window where Windows suggests, with its client area
            // the form's twips.
            impl->Rescale({LOWORD(wParam), HIWORD(wParam)});
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(window, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            impl->FitClient();
            return 0;
        }
        case DM_GETDEFID:
            // Return and Enter press the button that has the focus, from the moment the
            // window opens (a plain window has no default button until Tab gives one).
            if (const HWND focus = GetFocus(); focus && IsChild(window, focus)) {
                if (impl->ClickOf(focus)) return MAKELRESULT(GetDlgCtrlID(focus), DC_HASDEFID);
            }
            return 0;
        case WM_ACTIVATE:
            // The focus goes back to the button that had it, or to the first in tab order.
            if (LOWORD(wParam) == WA_INACTIVE) {
                const HWND focus = GetFocus();
                if (focus && IsChild(window, focus)) impl->lastFocus = focus;
            } else if (HWND focus = impl->lastFocus ? impl->lastFocus : impl->firstFocus) {
                SetFocus(focus);
            }
            return 0;
        case WM_CLOSE:
            // Hidden, not destroyed: a handler of the form may still be running. The window
            // goes with the form object.
            impl->Closed();
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A label that has a mouse-down handler takes the presses on it; one without lets them
// through to the form, as a plain static control does.
LRESULT CALLBACK LabelProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                           DWORD_PTR data) {
    auto* impl = reinterpret_cast<Label::Impl*>(data);
    if (message == WM_PAINT && impl->drop > 0) {
        impl->Paint();
        return 0;
    }
    // Without a handler of its own, a label lets presses through to the form, as the class
    // does.
    if (!impl->mouseDown) return DefSubclassProc(control, message, wParam, lParam);
    switch (message) {
        case WM_NCHITTEST:
            return HTCLIENT;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        // The STATIC class has CS_DBLCLKS: the second press of a double click comes so.
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
            win32::QueueButtonMessage(impl->form, control, message, wParam, lParam, impl->dpi,
                                      impl->mouseDown);
            return 0;
        case win32::kPointerDown:
            if (win32::QueuePointerDown(impl->form, control, wParam, lParam, impl->dpi,
                                        impl->mouseDown)) {
                return 0;
            }
            return DefSubclassProc(control, message, wParam, lParam);
        case win32::kTabletQuerySystemGestureStatus:
            return win32::kTabletDisablePressAndHold;
        default:
            return DefSubclassProc(control, message, wParam, lParam);
    }
}

}  // namespace

// --- Form ------------------------------------------------------------------------------

Form::Form(std::string_view name, std::string_view caption, int width, int height)
    : impl_(std::make_unique<Impl>()) {
    impl_->form = this;
    impl_->dpi = ScreenDpi();
    impl_->width = width;
    impl_->height = height;
    // A fixed single border with a close box only: no sizing border, no minimize or
    // maximize box. The client area is exactly the form's twips.
    const SIZE frame = impl_->Frame();
    impl_->window = CreateWindowExW(kFormExStyle, kFormClass, Wide(caption).c_str(), kFormStyle,
                                    CW_USEDEFAULT, CW_USEDEFAULT, frame.cx, frame.cy, nullptr,
                                    nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!impl_->window) win32::Fatal("making the window");
    SetWindowLongPtrW(impl_->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(impl_.get()));
    SetName(impl_->window, name);
    // On a monitor whose DPI is not the system's, the form is laid out at the monitor's.
    if (const auto dpi = WindowDpi(impl_->window); dpi && *dpi != impl_->dpi.cy) {
        impl_->dpi = {*dpi, *dpi};
        impl_->FitClient();
    }
}

Form::~Form() {
    // The objects in the form, and what they hung on its closing, are gone already.
    if (impl_->open) {
        impl_->open = false;
        win32::FormClosed(impl_->window);
    }
    if (Backend()) TheTimeline().Forget(this);  // none once the application has gone
    SetWindowLongPtrW(impl_->window, GWLP_USERDATA, 0);
    // The controls still there go with the window, their names and records first; each
    // control's object keeps its font until it goes, and finds its window gone.
    ForEachPlaced(impl_->window, [](Placed& place) {
        RemovePropW(place.control, kPlacedProperty);
        ForgetName(std::exchange(place.control, nullptr));
    });
    DestroyNamed(impl_->window);
}

void Form::Show() {
    if (!impl_->open) {
        impl_->open = true;
        win32::FormOpened(impl_->window);
        ShowWindow(impl_->window, SW_SHOWNORMAL);
        UpdateWindow(impl_->window);
    }
    SetForegroundWindow(impl_->window);
}

void Form::Close() { SendMessageW(impl_->window, WM_CLOSE, 0, 0); }

bool Form::IsOpen() const { return impl_->open; }

void Form::OnMouseDown(MouseDownHandler handler) { impl_->mouseDown = std::move(handler); }

void Form::TabOrder(std::initializer_list<const CommandButton*> buttons) {
    HWND previous = HWND_TOP;
    for (const CommandButton* button : buttons) {
        const HWND next = button->impl().control;
        SetWindowPos(next, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = next;
    }
    if (buttons.size() > 0) impl_->firstFocus = (*buttons.begin())->impl().control;
}

struct BackendAccess {
    static Form::Impl& ImplOf(Form& form) { return form.impl(); }
};

void SetAwakeRule(Form& form, std::weak_ptr<AwakeRule> rule) {
    BackendAccess::ImplOf(form).awake = std::move(rule);
}

// --- Label -----------------------------------------------------------------------------

Label::Label(Form& form, std::string_view name, Box box, Font font, std::string_view caption)
    : impl_(std::make_unique<Impl>()) {
    Form::Impl& owner = form.impl();
    impl_->form = &form;
    impl_->dpi = owner.dpi.cx;
    impl_->font = font;
    // SS_LEFT wraps at word boundaries and cuts off what does not fit; no & mnemonics.
    owner.AddChild(impl_->place, L"STATIC", name, SS_LEFT | SS_NOPREFIX, box, caption, &font);
    impl_->place.label = impl_.get();
    impl_->control = impl_->place.control;
}

// A control whose form has gone went with the form's window.
Label::~Label() { DestroyPlaced(impl_->place); }

void Label::SetCaption(std::string_view caption) {
    SetWindowTextW(impl_->control, Wide(caption).c_str());
    if (impl_->shrinkFrom) impl_->Fit();
}

void Label::ShrinkToFit() {
    impl_->shrinkFrom = impl_->font;
    SetWindowSubclass(impl_->control, &LabelProc, kLabelSubclass,
                      reinterpret_cast<DWORD_PTR>(impl_.get()));
    impl_->Fit();
}

void Label::OnMouseDown(MouseDownHandler handler) {
    SetWindowSubclass(impl_->control, &LabelProc, kLabelSubclass,
                      reinterpret_cast<DWORD_PTR>(impl_.get()));
    impl_->mouseDown = std::move(handler);
}

// --- CommandButton ---------------------------------------------------------------------

CommandButton::CommandButton(Form& form, std::string_view name, Box box, Font font,
                             std::string_view caption)
    : impl_(std::make_unique<Impl>()) {
    Form::Impl& owner = form.impl();
    // BS_MULTILINE: the caption wraps inside the button.
    owner.AddChild(impl_->place, L"BUTTON", name, BS_PUSHBUTTON | BS_MULTILINE | WS_TABSTOP, box,
                   caption, &font);
    impl_->place.click = &impl_->click;
    impl_->control = impl_->place.control;
}

CommandButton::~CommandButton() { DestroyPlaced(impl_->place); }

void CommandButton::OnClick(std::function<void()> handler) { impl_->click = std::move(handler); }

// --- PictureBox ------------------------------------------------------------------------

PictureBox::PictureBox(Form& form, std::string_view name, Box box)
    : impl_(std::make_unique<Impl>()) {
    Form::Impl& owner = form.impl();
    owner.AddChild(impl_->place, L"STATIC", name, SS_ICON, box, "", nullptr);
    impl_->control = impl_->place.control;
    // Drawn 32 pixels square, shown as large as the window's DPI makes it (the icon holds
    // every size from 16 to 256). Its own copy, at that size: a shared one may be one loaded
    // before at another size (Wine 10 gives the window class's, 40 px at 120 DPI, where 32
    // is asked for). Should it not load, the window goes on without it.
    const int size = (32 * owner.dpi.cx + 48) / 96;
    impl_->icon =
        static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kProgramIcon),
                                      IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    if (impl_->icon) {
        SendMessageW(impl_->control, STM_SETICON, reinterpret_cast<WPARAM>(impl_->icon), 0);
    }
}

PictureBox::~PictureBox() {
    DestroyPlaced(impl_->place);
    if (impl_->icon) DestroyIcon(impl_->icon);
}

namespace win32 {

void RegisterFormClass() {
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = &FormProc;
    type.hInstance = GetModuleHandleW(nullptr);
    type.hIcon = LoadIconW(type.hInstance, MAKEINTRESOURCEW(kProgramIcon));
    // Without a small icon (none loaded), Windows shrinks the large one.
    type.hIconSm = static_cast<HICON>(LoadImageW(type.hInstance, MAKEINTRESOURCEW(kProgramIcon),
                                                 IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    type.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    type.lpszClassName = kFormClass;
    // A class of that name already there is not the forms' (its procedure is another's):
    // the program cannot go on with it.
    if (!RegisterClassExW(&type)) win32::Fatal("registering the window class");
}

// Every form has gone with the loop's application, and the class can go too, so that a
// later application in the same process registers it afresh.
void UnregisterFormClass() { UnregisterClassW(kFormClass, GetModuleHandleW(nullptr)); }

}  // namespace win32

}  // namespace platform
