#include "QtText.h"

#include "CodePage.h"

QString QStr(const std::string& ansi) {
    return QString::fromStdString(AnsiToUtf8(ansi));
}

std::string AnsiStr(const QString& text) {
    return Utf8ToAnsi(text.toStdString());
}
