// SPDX-License-Identifier: MIT
// The forms layer on Qt Widgets.
#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QResizeEvent>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QWindow>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/backend.h"
#include "platform/forms.h"
#include "platform/qt/input.h"
#include "platform/qt/push_button.h"
#include "platform/qt/twips.h"
#include "platform/qt/widgets.h"
#include "platform/timeline.h"
#include "resources/pawn.xpm"

namespace platform {

namespace {

// The pawn drawn in resources/pawn.xpm: the program's icon. Made once and shared: Qt keeps
// something of every icon a window is given, so a fresh one for each About window grew the
// program by some kilobytes each time it was opened.
// Never destroyed: they would outlive the application object.
const QPixmap& PawnPixmap() {
    static const auto* pawn = new QPixmap(pawn_xpm);
    return *pawn;
}
const QIcon& PawnIcon() {
    static const auto* icon = new QIcon(PawnPixmap());
    return *icon;
}

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The form's window: its background takes the form's mouse-downs, and closing it stops
// everything of the form. Touches and pens on it, its labels included, come here as
// themselves (a button takes its own), so that every finger is a press where it lands.
class FormWindow final : public QWidget {
  public:
    explicit FormWindow(const Form& form) : form_(form) { setAttribute(Qt::WA_AcceptTouchEvents); }

    MouseDownHandler mouseDown;
    std::weak_ptr<AwakeRule> awake;

    // A finger (`finger`, the touch point's id) or a pen's tip (none) down at `at`, in the
    // window's coordinates.
    void TouchDown(std::optional<int> finger, const QPointF& at, std::uint64_t stamp,
                   Qt::KeyboardModifiers modifiers);

  protected:
    // Fingers that land within one scan of a touch screen come in one event, in the order
    // the window system lists them; Qt hands them on to the widgets under them one widget
    // at a time, in an order of its own (a face's finger and the form's are two events).
    // While Qt hands such an event on, the fingers that land are held, and answered after
    // it in the event's order.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == windowHandle() && event->type() == QEvent::Resize) KeepFixedSize();
        const bool lands =
            event->type() == QEvent::TouchBegin || event->type() == QEvent::TouchUpdate;
        if (watched != windowHandle() || !lands || holding_) {
            return QWidget::eventFilter(watched, event);
        }
        holding_ = true;
        watched->event(event);
        holding_ = false;
        std::vector<Landed> landed;
        landed.swap(landed_);
        for (const QEventPoint& point : static_cast<QTouchEvent*>(event)->points()) {
            for (const Landed& finger : landed) {
                if (finger.id == point.id()) Land(finger.at, finger.stamp, finger.modifiers);
            }
        }
        return true;
    }
    void showEvent(QShowEvent* event) override {
        if (windowHandle() && !filtering_) {
            windowHandle()->installEventFilter(this);
            filtering_ = true;
        }
        QWidget::showEvent(event);
    }
    bool event(QEvent* event) override {
        switch (event->type()) {
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::TouchCancel: {
                // Taken whole, so that Qt makes no mouse press of it as well. Only a finger
                // going down does anything; moving or lifting it, or holding it, nothing.
                auto* touch = static_cast<QTouchEvent*>(event);
                for (const QEventPoint& point : touch->points()) {
                    if (point.state() == QEventPoint::State::Pressed) {
                        TouchDown(point.id(), point.position(), touch->timestamp(),
                                  touch->modifiers());
                    }
                }
                event->accept();
                return true;
            }
            default:
                return QWidget::event(event);
        }
    }
    // A pen's tip is a touch (a button takes its own); the pen's other buttons do nothing.
    void tabletEvent(QTabletEvent* event) override {
        if (event->type() == QEvent::TabletPress && event->button() == Qt::LeftButton) {
            TouchDown(std::nullopt, event->position(), event->timestamp(), event->modifiers());
        }
        event->accept();
    }
    void mousePressEvent(QMouseEvent* event) override { Down(event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { Down(event); }
    void closeEvent(QCloseEvent* event) override {
        StopForm(&form_, awake);
        QWidget::closeEvent(event);
    }

  private:
    // The window is its fixed size whoever draws its frame. Where Qt draws the title bar
    // itself (a compositor that leaves frames to its clients, as KWin does without a
    // decoration plugin), Qt shows the window once before its frame is ready, and the
    // compositor answers that first sight with the size it saw, frame included, sometimes
    // more than once; Qt then fits the form into what is left, clipping it, and the widget
    // itself may never hear of it. So the window's own size is watched, and the fixed size
    // asked for again, frame and all, once Qt has taken in what the compositor sent. A
    // compositor that keeps refusing is asked a few times only.
    void KeepFixedSize() {
        if (minimumSize() != maximumSize() || resizesAsked_ >= kMostResizesAsked) return;
        if (windowHandle()->size() == minimumSize()) return;
        ++resizesAsked_;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (windowHandle() && windowHandle()->size() != minimumSize())
                    windowHandle()->resize(minimumSize());
            },
            Qt::QueuedConnection);
    }
    static constexpr int kMostResizesAsked = 8;
    int resizesAsked_ = 0;

    struct Landed {
        int id;
        QPointF at;
        std::uint64_t stamp;
        Qt::KeyboardModifiers modifiers;
    };
    void Land(const QPointF& at, std::uint64_t stamp, Qt::KeyboardModifiers modifiers);
    bool filtering_ = false;
    bool holding_ = false;
    std::vector<Landed> landed_;

    void Down(QMouseEvent* event) {
        if (qt::FromTouchOrPen(event)) {
            event->accept();  // answered as the touch it was
        } else if (mouseDown && qt::QueueMousePress(&form_, this, event, mouseDown)) {
            event->accept();
        } else {
            event->ignore();
        }
    }
    const Form& form_;
};

// A label whose presses are its own mouse-downs where it has a handler; elsewhere they
// travel on to the form.
class LabelWidget final : public QLabel {
  public:
    LabelWidget(const Form& form, QWidget* parent) : QLabel(parent), form_(form) {}

    MouseDownHandler mouseDown;
    std::optional<QFont> shrinkFrom;  // the label's own font, where it shrinks to fit

    void SetText(const QString& text) {
        setText(text);
        if (shrinkFrom) Fit();
    }

    // The largest quarter point size, up to the label's own, at which the text is whole.
    void Fit() {
        QFont font = *shrinkFrom;
        const qreal room = contentsRect().width();
        const qreal wide = QFontMetricsF(font, this).horizontalAdvance(text());
        if (wide > room && wide > 0) {
            qreal points = std::floor(font.pointSizeF() * room / wide * 4) / 4;
            for (; points > 1; points -= 0.25) {
                font.setPointSizeF(points);
                if (QFontMetricsF(font, this).horizontalAdvance(text()) <= room) break;
            }
        }
        if (font != this->font()) setFont(font);
        // On the baseline of its own font, as the face beside it: a smaller font at the
        // top would lift the digits above the other face's.
        const int drop =
            qRound(QFontMetricsF(*shrinkFrom, this).ascent() - QFontMetricsF(font, this).ascent());
        if (contentsMargins().top() != drop) setContentsMargins(0, drop, 0, 0);
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (!Down(event)) QLabel::mousePressEvent(event);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (!Down(event)) QLabel::mouseDoubleClickEvent(event);
    }

  private:
    bool Down(QMouseEvent* event) {
        if (mouseDown && qt::FromTouchOrPen(event)) return true;  // answered as the touch
        return mouseDown && qt::QueueMousePress(&form_, this, event, mouseDown);
    }

    const Form& form_;
};

// On a label that takes its own presses, the label's; elsewhere the window's. A finger
// that Qt gave the window, among the window's touches, though it went down on a button,
// clicks that button.
void FormWindow::TouchDown(std::optional<int> finger, const QPointF& at, std::uint64_t stamp,
                           Qt::KeyboardModifiers modifiers) {
    if (finger && holding_) {
        landed_.push_back({*finger, at, stamp, modifiers});
        return;
    }
    Land(at, stamp, modifiers);
}

void FormWindow::Land(const QPointF& at, std::uint64_t stamp, Qt::KeyboardModifiers modifiers) {
    QWidget* under = childAt(at.toPoint());
    if (auto* button = qobject_cast<qt::PushButton*>(under)) {
        button->ClickBy(stamp);
        return;
    }
    auto* label = dynamic_cast<LabelWidget*>(under);
    if (label && label->mouseDown) {
        qt::QueueTouchDown(&form_, label, label->mapFrom(this, at), stamp, modifiers,
                           label->mouseDown);
    } else if (mouseDown) {
        qt::QueueTouchDown(&form_, this, at, stamp, modifiers, mouseDown);
    }
}

template <typename W>
void Place(W* widget, std::string_view name, Box box) {
    widget->setObjectName(FromUtf8(name));
    widget->setGeometry(qt::ToPixels(box, qt::LogicalDpi(widget->window())));
}

}  // namespace

struct Form::Impl {
    QPointer<FormWindow> window;
};
struct Label::Impl {
    QPointer<LabelWidget> widget;
};
struct CommandButton::Impl {
    QPointer<qt::PushButton> button;
    std::function<void()> click;
};
struct PictureBox::Impl {
    QPointer<QLabel> label;
};

// --- Form ------------------------------------------------------------------------------

Form::Form(std::string_view name, std::string_view caption, int width, int height)
    : impl_(std::make_unique<Impl>()) {
    auto* window = new FormWindow(*this);
    impl_->window = window;
    window->setObjectName(FromUtf8(name));
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint);
    window->setWindowTitle(FromUtf8(caption));
    window->setWindowIcon(PawnIcon());
    const qreal dpi = qt::LogicalDpi(window);
    window->setFixedSize(TwipsToPixels(width, dpi), TwipsToPixels(height, dpi));
}

Form::~Form() {
    if (Backend()) TheTimeline().Forget(this);  // none once the application has gone
    delete impl_->window;
}

void Form::Show() {
    FormWindow* window = impl_->window;
    if (window->isVisible()) {
        window->raise();
        window->activateWindow();
    } else {
        window->show();
    }
}

void Form::Close() { impl_->window->close(); }

bool Form::IsOpen() const { return impl_->window->isVisible(); }

void Form::OnMouseDown(MouseDownHandler handler) { impl_->window->mouseDown = std::move(handler); }

void Form::TabOrder(std::initializer_list<const CommandButton*> buttons) {
    QWidget* previous = nullptr;
    for (const CommandButton* button : buttons) {
        QWidget* next = button->impl().button;
        if (previous) QWidget::setTabOrder(previous, next);
        previous = next;
    }
    if (buttons.size() > 0) (*buttons.begin())->impl().button->setFocus();
}

// --- Label -----------------------------------------------------------------------------

Label::Label(Form& form, std::string_view name, Box box, Font font, std::string_view caption)
    : impl_(std::make_unique<Impl>()) {
    auto* label = new LabelWidget(form, form.impl().window);
    impl_->widget = label;
    label->setText(FromUtf8(caption));
    label->setFont(qt::StandInFont(font));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setFocusPolicy(Qt::NoFocus);
    Place(label, name, box);
}

Label::~Label() { delete impl_->widget; }

void Label::SetCaption(std::string_view caption) { impl_->widget->SetText(FromUtf8(caption)); }

void Label::ShrinkToFit() {
    LabelWidget* label = impl_->widget;
    label->shrinkFrom = label->font();
    // Measured once the loop runs, as Qt measures every label's text for its first paint:
    // the font database is read after the window is asked for, not before, and the window
    // comes up that much sooner.
    QMetaObject::invokeMethod(label, [label] { label->Fit(); }, Qt::QueuedConnection);
}

void Label::OnMouseDown(MouseDownHandler handler) { impl_->widget->mouseDown = std::move(handler); }

// --- CommandButton ---------------------------------------------------------------------

CommandButton::CommandButton(Form& form, std::string_view name, Box box, Font font,
                             std::string_view caption)
    : impl_(std::make_unique<Impl>()) {
    auto* button = new qt::PushButton(FromUtf8(caption), form.impl().window);
    impl_->button = button;
    button->setFont(qt::StandInFont(font));
    Place(button, name, box);
    button->touchElsewhere = [window = form.impl().window](int finger, const QPointF& at,
                                                           std::uint64_t stamp,
                                                           Qt::KeyboardModifiers modifiers) {
        if (window) window->TouchDown(finger, at, stamp, modifiers);
    };
    QObject::connect(button, &QPushButton::clicked, button, [this, &form] {
        if (impl_->click) qt::QueueInput(&form, impl_->button->LastInputStamp(), impl_->click);
    });
}

CommandButton::~CommandButton() { delete impl_->button; }

void CommandButton::OnClick(std::function<void()> handler) { impl_->click = std::move(handler); }

// --- PictureBox ------------------------------------------------------------------------

PictureBox::PictureBox(Form& form, std::string_view name, Box box)
    : impl_(std::make_unique<Impl>()) {
    auto* label = new QLabel(form.impl().window);
    impl_->label = label;
    label->setPixmap(PawnPixmap());
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Place(label, name, box);
}

PictureBox::~PictureBox() { delete impl_->label; }

// --- the form's window, for the rest of the backend and for tests ----------------------

struct BackendAccess {
    static FormWindow* WindowOf(const Form& form) { return form.impl().window; }
};

QWidget* qt::WidgetOf(const Form& form) { return BackendAccess::WindowOf(form); }

void SetAwakeRule(Form& form, std::weak_ptr<AwakeRule> rule) {
    BackendAccess::WindowOf(form)->awake = std::move(rule);
}

}  // namespace platform
