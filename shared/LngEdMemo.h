#pragma once
// The language editor's text: lines of CP1252 text; positions count each line break as two
// characters (CR LF), as the language files store them. A break after the last line adds no
// line, as when a file is read. A length limit, when set, stops typing and pasting beyond it;
// text set by the program is not limited.
#include "StringList.h"

#include <QPlainTextEdit>

#include <string>
#include <vector>

class TLngEdMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TLngEdMemo(QWidget* parent = nullptr);

    int LineCount() const;
    std::string Line(int index) const;
    // Replaces line index in place; does nothing for a line the text does not have.
    void SetLine(int index, const std::string& text);
    // Characters code page 1252 lacks come out as "?": check Utf8Lines before saving.
    TStringList Lines() const;
    std::vector<std::string> Utf8Lines() const;
    // Line index as a text search compares it (see SearchForm), one unit per position.
    QString SearchLine(int index) const;
    // Text as a search compares it: characters of code page 1252 upper-cased by its German
    // rules, every other character as it stands (so it matches only itself, never a "?").
    static QString SearchForm(const QString& text);
    // The position of line index's first character.
    int LineStart(int index) const;
    void SetLines(const TStringList& lines);
    void Clear() { clear(); }

    // Replaces the whole text as one step: undo cannot go back into it, and it counts as
    // unchanged.
    // Throws EInOutError when the file cannot be read.
    void LoadFromFile(const FilePath& fileName);

    int SelStart() const;
    int SelLength() const;
    // Selects length characters from start and shows them.
    void SetSel(int start, int length);

    // 0: no limit.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int maxLength) { maxLength_ = maxLength; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    int qtPosition(int position) const;
    int position(int qtPosition) const;
    int room() const;

    int maxLength_ = 0;
};
