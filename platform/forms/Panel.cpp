/*
 * Draws a frame of up to two one-pixel bevels with a caption inside. The bevel setters pass
 * through updateMargins, which turns the bevels into contents margins; sizeHint builds on those
 * margins, while paintEvent draws the bevels themselves.
 */
#include "Panel.h"

#include "QtText.h"

#include <QPainter>
#include <qdrawutil.h>

TPanel::TPanel(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::NoFrame);
    updateMargins();
}

std::string TPanel::Caption() const {
    return TextOfQt(caption_);
}

void TPanel::SetCaption(const std::string& caption) {
    setCaptionText(QStr(caption));
}

void TPanel::setCaptionText(const QString& caption) {
    // An unchanged caption causes neither a new layout nor a repaint.
    if (caption == caption_)
        return;
    caption_ = caption;
    updateGeometry();
    update();
}

void TPanel::SetAlignment(Qt::Alignment alignment) {
    // Vertical flags are dropped because paintEvent adds its own AlignVCenter.
    alignment_ = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void TPanel::SetBevelInner(TPanelBevel bevel) {
    inner_ = bevel;
    updateMargins();
}

void TPanel::SetBevelOuter(TPanelBevel bevel) {
    outer_ = bevel;
    updateMargins();
}

void TPanel::updateMargins() {
    // One pixel per bevel present, so a layout inside the panel keeps its children off the bevel
    // lines.
    const int width = (inner_ != bvNone) + (outer_ != bvNone);
    setContentsMargins(width, width, width, width);
    update();
}

QSize TPanel::sizeHint() const {
    const QMargins m = contentsMargins();
    const QSize text = fontMetrics().size(Qt::TextSingleLine, caption_);
    // With both bevels, a caption of 50 by 16 pixels asks for 62 by 26.
    return QSize(text.width() + 8 + m.left() + m.right(), text.height() + 6 + m.top() + m.bottom());
}

void TPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect r = rect();
    // The outer bevel goes on the widget's edge; the rectangle then shrinks by a pixel so the
    // inner one lies within it.
    for (TPanelBevel bevel : {outer_, inner_}) {
        if (bevel == bvNone)
            continue;
        qDrawShadePanel(&painter, r, palette(), bevel == bvLowered, 1);
        r.adjust(1, 1, -1, -1);
    }
    if (caption_.isEmpty())
        return;
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(r.adjusted(3, 0, -3, 0),
                     int(alignment_ | Qt::AlignVCenter) | Qt::TextSingleLine, caption_);
}
