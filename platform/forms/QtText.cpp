/*
 * Each text conversion goes through UTF-8, which both QString and the code page functions
 * understand.
 */
#include "QtText.h"

#include "CodePage.h"

#include <QFile>

QString QStr(const std::string& ansi) {
    return QString::fromStdString(TextToUtf8(ansi));
}

std::string TextOfQt(const QString& text) {
    return Utf8ToText(text.toStdString());
}

std::string AnsiStr(const QString& text) {
    return Utf8ToAnsi(text.toStdString());
}

QString QPath(const FilePath& path) {
    return QString::fromStdString(ShowPathUtf8(path));
}

// encodeName gives the bytes Qt itself uses for file names on this system.
FilePath PathOfQt(const QString& text) {
    return FilePath(QFile::encodeName(text).toStdString());
}
