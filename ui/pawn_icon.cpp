/*
 * Builds the icon from XPM data compiled into the program.
 */
#include "ui/pawn_icon.h"

#include "resources/pawn.xpm"

namespace tempolino {

QPixmap PawnPixmap() { return QPixmap(pawn_xpm); }

QIcon PawnIcon() { return QIcon(PawnPixmap()); }

}  // namespace tempolino
