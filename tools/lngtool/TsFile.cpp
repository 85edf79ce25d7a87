#include "TsFile.h"

#include <QXmlStreamReader>

#include <cstdio>

namespace {

// XML cannot hold control characters: they go in <byte/> elements, as Qt's own tools write them.
std::string escaped(const std::string& text) {
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) {
                char byte[32];
                std::snprintf(byte, sizeof byte, "<byte value=\"x%x\"/>", c);
                out += byte;
            } else {
                out += ch;
            }
        }
    }
    return out;
}

// The text of the current element, <byte/> elements included.
std::string elementText(QXmlStreamReader& xml) {
    std::string out;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isCharacters()) {
            out += xml.text().toString().toStdString();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("byte")) {
            QString value = xml.attributes().value(QLatin1String("value")).toString();
            bool ok = false;
            const int code = value.startsWith(QLatin1Char('x')) ? value.mid(1).toInt(&ok, 16)
                                                                : value.toInt(&ok, 10);
            if (!ok || code < 0 || code > 0x7F)
                throw ETsFormat("TS line " + std::to_string(xml.lineNumber()) +
                                ": a bad <byte> value");
            out += static_cast<char>(code);
            xml.skipCurrentElement();
        } else if (xml.isStartElement()) {
            xml.skipCurrentElement();
        } else if (xml.isEndElement()) {
            break;
        }
    }
    return out;
}

} // namespace

std::string WriteTs(const std::vector<TLngEntry>& entries, const std::string& fileName,
                    const std::string& language, const std::string& referenceLanguage) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\"";
    if (!language.empty())
        out += " language=\"" + language + "\"";
    if (!referenceLanguage.empty())
        out += " sourcelanguage=\"" + referenceLanguage + "\"";
    out += ">\n<context>\n    <name>" + escaped(fileName) + "</name>\n";
    for (const auto& e : entries) {
        out += "    <message>\n";
        out += "        <location filename=\"" + escaped(fileName) + "\" line=\"" +
               std::to_string(e.Line) + "\"/>\n";
        out += "        <source>" + escaped(e.Source) + "</source>\n";
        out += "        <comment>" + escaped(e.Key) + "</comment>\n";
        std::string note;
        if (!e.HasEquals)
            note = kNoEqualsNote;
        if (e.DuplicateOf)
            note += (note.empty() ? "" : " ") +
                    std::string("Duplicate key: the programs read line ") +
                    std::to_string(e.DuplicateOf) + " only.";
        if (!note.empty())
            out += "        <extracomment>" + escaped(note) + "</extracomment>\n";
        out += "        <translation";
        if (e.Untranslated || !e.HasEquals)
            out += " type=\"unfinished\"";
        out += ">" + escaped(e.Value) + "</translation>\n";
        out += "    </message>\n";
    }
    out += "</context>\n</TS>\n";
    return out;
}

std::vector<TLngEntry> ReadTs(const std::string& text) {
    QXmlStreamReader xml(QByteArray::fromStdString(text));
    std::vector<TLngEntry> entries;
    bool sawTs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("TS"))
            sawTs = true;
        if (xml.name() != QLatin1String("message"))
            continue; // into the TS and its contexts
        TLngEntry e;
        bool hasComment = false;
        bool retired = false;
        const int line = static_cast<int>(xml.lineNumber());
        while (xml.readNextStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("comment")) {
                e.Key = elementText(xml);
                hasComment = true;
            } else if (name == QLatin1String("source")) {
                e.Source = elementText(xml);
            } else if (name == QLatin1String("extracomment")) {
                if (elementText(xml).rfind(kNoEqualsNote, 0) == 0)
                    e.HasEquals = false;
            } else if (name == QLatin1String("translation")) {
                const auto type = xml.attributes().value(QLatin1String("type"));
                retired = type == QLatin1String("obsolete") || type == QLatin1String("vanished");
                e.Value = elementText(xml);
            } else {
                xml.skipCurrentElement();
            }
        }
        if (retired)
            continue;
        if (!hasComment)
            throw ETsFormat("TS line " + std::to_string(line) + ": a message without its key");
        if (!e.HasEquals)
            e.Value.clear();
        e.Line = static_cast<int>(entries.size()) + 1;
        entries.push_back(std::move(e));
    }
    if (xml.hasError())
        throw ETsFormat("TS line " + std::to_string(xml.lineNumber()) + ": " +
                        xml.errorString().toStdString());
    if (!sawTs)
        throw ETsFormat("no <TS> element");
    return entries;
}
