#pragma once

#include <QIcon>
#include <QPixmap>

namespace tempolino {

// The pawn drawn in resources/pawn.xpm: the program's icon and its windows' icon.
QPixmap PawnPixmap();
QIcon PawnIcon();

}  // namespace tempolino
