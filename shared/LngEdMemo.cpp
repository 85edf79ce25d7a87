/*
 * Keeps the editor's text in a Qt document and converts between two counts: Qt takes a line break
 * as one position, the callers as two (CR LF). Lines are numbered from 0 by text block. The
 * private pair qtPosition and position converts in opposite directions, so SelStart, SelLength and
 * SetSel speak the callers' count throughout. SearchForm replaces characters one for one, so an
 * index found in a folded line is also a column of the text.
 */
#include "LngEdMemo.h"

#include "AAUT1.h"
#include "CodePage.h"
#include "QtText.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <climits>

TLngEdMemo::TLngEdMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// A block's length includes its separator, so 1 means empty. "a", "b" and a final break make three
// blocks and give 2; an empty document has one block and gives 0.
int TLngEdMemo::LineCount() const {
    const QTextDocument* doc = document();
    // The empty block after a final line break is no line.
    return doc->lastBlock().length() <= 1 ? doc->blockCount() - 1 : doc->blockCount();
}

std::string TLngEdMemo::Line(int index) const {
    if (index < 0 || index >= LineCount())
        return {};
    return TextOfQt(document()->findBlockByNumber(index).text());
}

void TLngEdMemo::SetLine(int index, const std::string& text) {
    if (index < 0 || index >= LineCount())
        return;
    const QTextBlock block = document()->findBlockByNumber(index);
    QTextCursor cursor(block);
    // The selection stops before the block's separator, so the line is replaced without being
    // joined to the next one.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(QStr(text));
}

TStringList TLngEdMemo::Lines() const {
    TStringList lines;
    const int count = LineCount();
    QTextBlock block = document()->firstBlock();
    for (int i = 0; i < count && block.isValid(); ++i, block = block.next())
        lines.Add(TextOfQt(block.text()));
    return lines;
}

std::vector<std::string> TLngEdMemo::Utf8Lines() const {
    std::vector<std::string> lines;
    const int count = LineCount();
    QTextBlock block = document()->firstBlock();
    for (int i = 0; i < count && block.isValid(); ++i, block = block.next())
        lines.push_back(block.text().toStdString());
    return lines;
}

QString TLngEdMemo::SearchLine(int index) const {
    if (index < 0 || index >= LineCount())
        return {};
    return SearchForm(document()->findBlockByNumber(index).text());
}

QString TLngEdMemo::SearchForm(const QString& text) {
    QString form = text;
    for (QChar& c : form) {
        const int ansi = UnicodeToAnsiChar(c.unicode());
        if (ansi < 0)
            continue;
        // Upper-casing goes through a char, which may be signed: without the casts a byte such as
        // 0xE4 would compare as -28 with 228.
        const std::string upper = UpperCaseGerman(std::string(1, static_cast<char>(ansi)));
        if (static_cast<unsigned char>(upper[0]) != ansi)
            c = QChar(AnsiCharToUnicode(static_cast<unsigned char>(upper[0])));
    }
    return form;
}

int TLngEdMemo::LineStart(int index) const {
    const QTextBlock block = document()->findBlockByNumber(index);
    // Each earlier line break is one position in the document and two here.
    return block.isValid() ? block.position() + index : 0;
}

void TLngEdMemo::SetLines(const TStringList& lines) {
    QString text;
    for (int i = 0; i < lines.Count(); ++i) {
        if (i > 0)
            text += QLatin1Char('\n');
        text += QStr(lines[i]);
    }
    setPlainText(text); // also empties the undo history
    document()->setModified(false);
}

void TLngEdMemo::LoadFromFile(const FilePath& fileName) {
    TStringList lines;
    lines.LoadFromFile(fileName);
    SetLines(lines);
}

// Walks the lines and takes length + 2 off for each one passed. With the lines "ab" and "cd", 4
// becomes Qt position 3, the start of "cd"; 3, between CR and LF, falls back to 2, the end of
// "ab". Negative positions count as 0, and those beyond the text end at its last line.
int TLngEdMemo::qtPosition(int position) const {
    int rest = position < 0 ? 0 : position;
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
        const int length = block.length() - 1;
        if (rest <= length)
            return block.position() + rest;
        if (rest < length + 2 || !block.next().isValid())
            return block.position() + length;
        rest -= length + 2;
    }
    return 0;
}

int TLngEdMemo::position(int qtPos) const {
    const QTextBlock target = document()->findBlock(qtPos);
    int result = 0;
    for (QTextBlock block = document()->firstBlock(); block.isValid() && block != target;
         block = block.next())
        result += block.length() - 1 + 2;
    return result + (qtPos - target.position());
}

int TLngEdMemo::SelStart() const {
    return position(textCursor().selectionStart());
}

// Both ends are converted before subtracting, so a break inside the selection counts as two: "ab"
// and "cd" selected together give 6.
int TLngEdMemo::SelLength() const {
    const QTextCursor cursor = textCursor();
    return position(cursor.selectionEnd()) - position(cursor.selectionStart());
}

void TLngEdMemo::SetSel(int start, int length) {
    QTextCursor cursor = textCursor();
    cursor.setPosition(qtPosition(start));
    cursor.setPosition(qtPosition(start + (length < 0 ? 0 : length)), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

// The selection counts as free, because what is typed or pasted replaces it. The result can be
// negative after the program has set a longer text.
int TLngEdMemo::room() const {
    if (maxLength_ <= 0)
        return INT_MAX;
    const QTextCursor cursor = textCursor();
    const int used =
        document()->characterCount() - 1 - (cursor.selectionEnd() - cursor.selectionStart());
    return maxLength_ - used;
}

void TLngEdMemo::keyPressEvent(QKeyEvent* event) {
    // Backspace types an unprintable character and arrows type nothing, so both still work when
    // the text is full.
    const bool inserts = !event->text().isEmpty() &&
                         (event->text().at(0).isPrint() || event->key() == Qt::Key_Return ||
                          event->key() == Qt::Key_Enter);
    if (inserts && !(event->modifiers() & Qt::ControlModifier) && room() <= 0) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TLngEdMemo::insertFromMimeData(const QMimeData* source) {
    if (maxLength_ <= 0 || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // A paste that is too long is cut to the room left.
    const int free = room();
    if (free > 0)
        textCursor().insertText(source->text().left(free));
}
