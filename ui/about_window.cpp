#include "ui/about_window.h"

#include <QLabel>
#include <QPointer>

#include "platform/forms.h"
#include "ui/pawn_icon.h"

namespace tempolino {

namespace {

struct HelpText {
    int index;
    platform::Twips box;
    bool bold;
    const char* text;
};

// Top to bottom, as the window shows them; the index is the label's place in Label1.
constexpr std::array<HelpText, 5> kHelp{{
    {4,
     {120, 1560, 5775, 735},
     false,
     "This program is intended to use to count time for a chess game.  It works the way a "
     "chess clock works.  "},
    {0,
     {120, 2400, 5775, 975},
     false,
     "Clicking the left mouse button indicates that the left player has moved and the left "
     "clock will stop counting and the right clock will begin counting."},
    {1,
     {120, 3480, 5775, 975},
     false,
     "Clicking the right mouse button indicates that the right player has moved and the "
     "right clock will stop counting and the left clock will begin counting."},
    {2,
     {120, 4560, 5775, 975},
     false,
     "Reset Clock button will reset the time back to 00:00 for both clocks.  The game will "
     "start when either the left or the right mouse buttons is clicked."},
    {3,
     {120, 5640, 5775, 975},
     true,
     "Warning:  The mouse cursor must be inside the tempolino interface (program) for the "
     "mouse clicks to be recorded by the program"},
}};

}  // namespace

AboutForm::AboutForm() {
    setObjectName(QStringLiteral("AboutForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    platform::MakeFixedWindow(this, QStringLiteral("About and Help"), PawnIcon(), 5910, 6885);

    const QString sansSerif = QStringLiteral("MS Sans Serif");
    const QFont titleFont = platform::StandInFont(sansSerif, 8.25, true);

    Picture1 = platform::AddLabel(this, QStringLiteral("Picture1"), QString(), QFont(),
                                  {480, 120, 495, 495});
    Picture1->setPixmap(PawnPixmap());
    Label2 = platform::AddLabel(this, QStringLiteral("Label2"),
                                QStringLiteral("Tempolino 1.1 by the Tempolino team"), titleFont,
                                {1320, 120, 3735, 495});
    Label3 = platform::AddLabel(
        this, QStringLiteral("Label3"),
        QStringLiteral("We build small, plain tools that keep out of the way of the game."),
        titleFont, {1320, 600, 3975, 495});
    for (const HelpText& help : kHelp) {
        Label1[help.index] = platform::AddLabel(
            this, QStringLiteral("Label1(%1)").arg(help.index), QString::fromLatin1(help.text),
            platform::StandInFont(sansSerif, 12, help.bold), help.box);
    }
}

AboutForm* AboutForm::ShowSingle() {
    static QPointer<AboutForm> open;
    if (!open) open = new AboutForm;
    open->show();
    open->raise();
    open->activateWindow();
    return open;
}

}  // namespace tempolino
