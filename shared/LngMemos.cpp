/*
 * Shows a block of text that is translated line by line: TranslateLines reads each line as a key
 * and puts the translation back through SetLine, leaving the number of the line as its address.
 */
#include "LngMemos.h"

#include "LTrans.h"
#include "QtText.h"

#include <QTextBlock>
#include <QTextCursor>

TLMemo::TLMemo(QWidget* parent) : QPlainTextEdit(parent) {
    SetBorderStyle(false);
    SetColor(palette().color(QPalette::Disabled, QPalette::Text));
    setEnabled(false);
    SetWordWrap(false);
}

void TLMemo::TranslateLines() {
    if (!Translator)
        return;
    const int count = LineCount();
    for (int i = 0; i < count; ++i)
        SetLine(i, Translator->Translate(Line(i), false));
}

int TLMemo::LineCount() const {
    // An empty document still has one block, which must not count as a line.
    return document()->isEmpty() ? 0 : document()->blockCount();
}

std::string TLMemo::Line(int index) const {
    const QTextBlock block = document()->findBlockByNumber(index);
    return block.isValid() ? TextOfQt(block.text()) : std::string();
}

void TLMemo::SetLine(int index, const std::string& text) {
    const QTextBlock block = document()->findBlockByNumber(index);
    if (!block.isValid())
        return;
    const QString line = QStr(text);
    // An unchanged line is left alone, so it causes no edit or change signal.
    if (block.text() == line)
        return;
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(line);
}

void TLMemo::SetBorderStyle(bool single) {
    setFrameShape(single ? QFrame::StyledPanel : QFrame::NoFrame);
}

void TLMemo::SetColor(const QColor& color) {
    color_ = color;
    QPalette p = palette();
    // The memo starts disabled; setting every group keeps the same background when it is enabled
    // or loses focus.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Base, color);
    setPalette(p);
}

void TLMemo::SetWordWrap(bool on) {
    setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}
