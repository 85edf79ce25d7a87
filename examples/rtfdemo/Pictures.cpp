/*
 * Computes sample pictures pixel by pixel from distances and line equations, in true colour, with
 * an alpha channel, with a colour table and in one bit. The functions share no state, and each
 * returns a finished QImage. Within a picture later tests paint over earlier ones, so the order of
 * the shapes matters. QImage needs no GUI application, so this works under the example's
 * QCoreApplication.
 */
#include "Pictures.h"

#include <algorithm>
#include <cmath>

QImage Logo(QImage::Format format) {
    constexpr int W = 360;
    constexpr int H = 120;
    QImage image(W, H, QImage::Format_ARGB32);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            // Sky-blue to white from top to bottom, a dark blue disc with an orange ring, and a
            // green band behind it.
            int r = 170 + 85 * y / H;
            int g = 210 + 45 * y / H;
            int b = 255;
            // The band runs along x = 2y + 120: in row 0 it covers x from 107 to 133, and each row
            // below shifts it by two pixels.
            if (std::abs((x - 2 * y) - 120) < 14) {
                r = 40;
                g = 160;
                b = 70;
            }
            const double d = std::hypot(x - 60.0, y - 60.0);
            if (d < 50) {
                r = 20;
                g = 40;
                b = 120;
            }
            // The ring lies inside the disc's radius of 50, so it has to be tested after the disc
            // or it would be covered.
            if (d >= 32 && d < 42) {
                r = 250;
                g = 140;
                b = 20;
            }
            image.setPixel(x, y, qRgb(r, g, b));
        }
    }
    // Drawing is done in 32 bits whatever format is asked for; only the result is converted.
    return image.convertToFormat(format);
}

QImage TransparentLogo() {
    constexpr int W = 360;
    constexpr int H = 120;
    QImage image(W, H, QImage::Format_ARGB32);
    image.fill(qRgba(0, 0, 0, 0));
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const double band = std::abs((x - 2 * y) - 120.0);
            const double d = std::hypot(x - 60.0, y - 60.0);
            // Coverage falls off over two pixels at each edge.
            const auto cover = [](double inside) { return std::clamp(inside / 2.0, 0.0, 1.0); };
            // At band = 13 the coverage is 0.5 and alpha 127; from 12 inwards the band is opaque,
            // from 14 outwards fully transparent.
            QRgb c = qRgba(40, 160, 70, static_cast<int>(255 * cover(14 - band)));
            if (d < 52)
                c = qRgba(20, 40, 120, static_cast<int>(255 * cover(52 - d)));
            // The ring needs no soft edge, as it lies where the disc is already opaque.
            if (d >= 32 && d < 42)
                c = qRgba(250, 140, 20, 255);
            image.setPixel(x, y, c);
        }
    }
    return image;
}

// Needs 3 to 256 colours: two entries are reserved for ground and axis, the bars divide by the
// rest, and a pixel holds its index in one byte.
QImage Chart(int colours) {
    constexpr int W = 240;
    constexpr int H = 120;
    QImage image(W, H, QImage::Format_Indexed8);
    QList<QRgb> table;
    table.append(qRgb(255, 255, 255));
    table.append(qRgb(0, 0, 0));
    for (int i = 2; i < colours; ++i) {
        // Colours around the hue circle.
        const double hue = 6.0 * (i - 2) / (colours - 2);
        const auto channel = [&](double offset) {
            const double v =
                std::clamp(std::abs(std::fmod(hue + offset, 6.0) - 3.0) - 1.0, 0.0, 1.0);
            return static_cast<int>(40 + 200 * v);
        };
        // For i = 2 the hue is 0 and the channels give 240, 40, 40, a red. The last hue stays
        // below 6, so the circle does not repeat its first colour.
        table.append(qRgb(channel(0), channel(4), channel(2)));
    }
    image.setColorTable(table);
    image.fill(0);
    const int bars = 10;
    for (int bar = 0; bar < bars; ++bar) {
        // Bar 0 is 20 high, bar 1 is 57 and bar 2 is 94; the modulo keeps each below 110, so no
        // bar leaves the picture.
        const int height = 20 + (bar * 37) % 90;
        const int left = 8 + bar * 23;
        for (int y = H - 8 - height; y < H - 8; ++y)
            for (int x = left; x < left + 18; ++x) {
                // With many colours each bar shades from top to bottom.
                const int shade = colours > 16 ? (y * (colours - 2) / H + bar * 7) % (colours - 2)
                                               : bar % (colours - 2);
                image.scanLine(y)[x] = static_cast<uchar>(2 + shade);
            }
    }
    for (int x = 4; x < W - 4; ++x)
        image.scanLine(H - 8)[x] = 1; // axis
    return image;
}

QImage Stamp() {
    constexpr int S = 120;
    QImage image(S, S, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(150, 20, 30));
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            // The centre 59.5 lies between the two middle pixels of an even size, which keeps the
            // rings symmetric.
            const double d = std::hypot(x - 59.5, y - 59.5);
            const bool ring = (d > 50 && d < 57) || (d > 40 && d < 43);
            const bool tick = d < 36 && (std::abs(x - y) < 4 || std::abs(x + y - S) < 4);
            // In a one-bit image setPixel takes the colour index, not a colour.
            image.setPixel(x, y, ring || tick ? 1 : 0);
        }
    return image;
}
