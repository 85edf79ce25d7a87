#pragma once
// A gauge: a horizontal bar showing the progress between MinValue and MaxValue, with the
// percentage in the middle.
#include <QColor>
#include <QWidget>

class TGauge : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Progress READ Progress WRITE SetProgress)
    Q_PROPERTY(QColor ForeColor READ ForeColor WRITE SetForeColor)
    Q_PROPERTY(QColor BackColor READ BackColor WRITE SetBackColor)
    Q_PROPERTY(bool ShowText READ ShowText WRITE SetShowText)
public:
    explicit TGauge(QWidget* parent = nullptr);

    int MinValue() const { return min_; }
    int MaxValue() const { return max_; }
    void SetMinValue(int value);
    void SetMaxValue(int value);
    // Kept between MinValue and MaxValue.
    int Progress() const { return progress_; }
    void SetProgress(int progress);
    // Progress as a whole percentage of the range.
    int PercentDone() const;

    QColor ForeColor() const { return fore_; }
    void SetForeColor(const QColor& color);
    QColor BackColor() const { return back_; }
    void SetBackColor(const QColor& color);
    bool ShowText() const { return showText_; }
    void SetShowText(bool on);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int min_ = 0;
    int max_ = 100;
    int progress_ = 0;
    QColor fore_ = Qt::black;
    QColor back_ = Qt::white;
    bool showText_ = true;
};
