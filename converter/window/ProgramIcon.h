#pragma once
// The converter's picture: a table sheet turning into a calendar page, drawn at any size.
#include <QPixmap>

QPixmap ProgramIcon(int width = 48, int height = 40);
