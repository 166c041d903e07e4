#pragma once

#include <QPixmap>

// Images drawn at start-up: the connection lamp and the three power glyphs.
namespace Glyphs {
QPixmap lamp(bool connected, int size = 28);
enum class Power { On, Off, Undetermined };
QPixmap power(Power state, int size = 72);
} // namespace Glyphs
