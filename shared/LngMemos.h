#pragma once
// TLMemo: a multi-line text whose every line is a translatable text. Without a border, grey,
// disabled and without word wrap unless its window definition says otherwise.
#include <QColor>
#include <QPlainTextEdit>

#include <string>

class TLMemo : public QPlainTextEdit {
    Q_OBJECT
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
public:
    explicit TLMemo(QWidget* parent = nullptr);

    // Replaces every line by its translation (the first "&" of a value dropped).
    virtual void TranslateLines();

    int LineCount() const;
    std::string Line(int index) const;
    // Does nothing for a line the memo does not have.
    void SetLine(int index, const std::string& text);

    bool BorderStyle() const { return frameShape() != QFrame::NoFrame; }
    void SetBorderStyle(bool single);
    // The background colour.
    QColor Color() const { return color_; }
    void SetColor(const QColor& color);
    bool WordWrap() const { return lineWrapMode() != QPlainTextEdit::NoWrap; }
    void SetWordWrap(bool on);

private:
    QColor color_;
};
