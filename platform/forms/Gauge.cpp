/*
 * Keeps a progress value inside a range and paints it as a two-coloured bar with an optional
 * percentage. Both range setters end in SetProgress, which clamps the value and schedules the
 * repaint, and paintEvent works out the pixels afresh from the stored range and value.
 */
#include "Gauge.h"

#include <QPainter>

#include <algorithm>

TGauge::TGauge(QWidget* parent) : QWidget(parent) {}

void TGauge::SetMinValue(int value) {
    min_ = value;
    // std::clamp needs its low bound not above its high one, so the other end moves along:
    // SetMinValue(150) on 0..100 gives 150..150 and progress 150.
    max_ = std::max(max_, min_);
    SetProgress(progress_);
}

void TGauge::SetMaxValue(int value) {
    max_ = value;
    min_ = std::min(min_, max_);
    SetProgress(progress_);
}

void TGauge::SetProgress(int progress) {
    progress_ = std::clamp(progress, min_, max_);
    update();
}

int TGauge::PercentDone() const {
    if (max_ == min_)
        return 0;
    // The product is taken in long long so that it cannot overflow int. The division drops the
    // fraction: 2 in 0..3 gives 66.
    return static_cast<int>((static_cast<long long>(progress_ - min_) * 100) / (max_ - min_));
}

void TGauge::SetForeColor(const QColor& color) {
    fore_ = color;
    update();
}

void TGauge::SetBackColor(const QColor& color) {
    back_ = color;
    update();
}

void TGauge::SetShowText(bool on) {
    showText_ = on;
    update();
}

QSize TGauge::sizeHint() const {
    return QSize(100, fontMetrics().height() + 6);
}

void TGauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect all = rect();
    // An empty range fills nothing and avoids dividing by zero. A width of 200 at 25 in 0..100
    // gives 50 filled pixels, and the rest starts at pixel 50.
    const int filled = max_ == min_ ? 0
                                    : static_cast<int>(static_cast<long long>(all.width()) *
                                                       (progress_ - min_) / (max_ - min_));
    const QRect bar(all.left(), all.top(), filled, all.height());
    const QRect rest(all.left() + filled, all.top(), all.width() - filled, all.height());
    painter.fillRect(rest, back_);
    painter.fillRect(bar, fore_);
    if (!showText_)
        return;
    // The text takes the other colour on each part, so it reads on both.
    const QString text = QString::number(PercentDone()) + u'%';
    painter.setClipRect(bar);
    painter.setPen(back_);
    painter.drawText(all, Qt::AlignCenter, text);
    painter.setClipRect(rest);
    painter.setPen(fore_);
    painter.drawText(all, Qt::AlignCenter, text);
}
