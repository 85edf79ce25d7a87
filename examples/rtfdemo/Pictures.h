#pragma once
// The example's pictures, drawn pixel by pixel in the depths the print file shows.
#include <QImage>

// A logo in a colour format (24-bit RGB888 or 32-bit ARGB32).
QImage Logo(QImage::Format format);
// The logo's disc, ring and band on a transparent ground, with soft edges.
QImage TransparentLogo();
// A bar chart with a colour table of that many colours (16 gives a 4-bit picture).
QImage Chart(int colours);
// A round stamp in one bit per pixel.
QImage Stamp();
