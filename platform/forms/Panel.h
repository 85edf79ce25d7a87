#pragma once
// A panel: a container with up to two bevels and a caption drawn on it (not a child label, so
// the caption is the panel's own text).
#include <QFrame>

#include <string>

enum TPanelBevel { bvNone, bvLowered, bvRaised };

class TPanel : public QFrame {
    Q_OBJECT
    // For .ui files (use stdset="0").
    Q_PROPERTY(QString Caption READ captionText WRITE setCaptionText)
    Q_PROPERTY(Qt::Alignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(int BevelInner READ bevelInner WRITE setBevelInner)
    Q_PROPERTY(int BevelOuter READ bevelOuter WRITE setBevelOuter)
public:
    explicit TPanel(QWidget* parent = nullptr);

    std::string Caption() const;
    void SetCaption(const std::string& caption);
    QString captionText() const { return caption_; }
    void setCaptionText(const QString& caption);

    // Horizontal placement of the caption; it is always centred vertically. Default: centre.
    Qt::Alignment Alignment() const { return alignment_; }
    void SetAlignment(Qt::Alignment alignment);

    TPanelBevel BevelInner() const { return inner_; }
    void SetBevelInner(TPanelBevel bevel);
    TPanelBevel BevelOuter() const { return outer_; }
    void SetBevelOuter(TPanelBevel bevel);
    int bevelInner() const { return inner_; }
    void setBevelInner(int bevel) { SetBevelInner(static_cast<TPanelBevel>(bevel)); }
    int bevelOuter() const { return outer_; }
    void setBevelOuter(int bevel) { SetBevelOuter(static_cast<TPanelBevel>(bevel)); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateMargins();

    QString caption_;
    Qt::Alignment alignment_ = Qt::AlignHCenter;
    TPanelBevel inner_ = bvNone;
    TPanelBevel outer_ = bvRaised;
};
