/*
 * Draws a sunken box frame until SetRaised changes its shadow.
 */
#include "Bevel.h"

TBevel::TBevel(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Sunken);
}
