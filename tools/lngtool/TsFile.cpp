/*
 * Writes language entries as a Qt Linguist TS document and reads such a document back into an
 * entry table. The writer opens the document in its constructor, takes one entry per Add and
 * closes it in Finish, so the calls have to come in that order. The reader moves forward only: a
 * helper that reads an element leaves it on that element's end tag, and the loops depend on this.
 * A missing equals sign or a duplicate travels as a fixed phrase in extracomment, which the reader
 * looks for again.
 */
#include "TsFile.h"

#include <QBuffer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstdint>
#include <cstdio>

namespace {

// XML cannot hold control characters: they go in <byte/> elements, as Qt's own tools write them.
void writeText(QXmlStreamWriter& xml, std::string_view text) {
    std::string run;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // A carriage return goes this way too, since an XML parser would turn a plain one into a
        // line feed: "a\rb" becomes a, <byte value="xd"/>, b. The run is only cut at ASCII bytes,
        // so a multi-byte UTF-8 character is never split before fromStdString.
        if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) {
            xml.writeCharacters(QString::fromStdString(run));
            run.clear();
            char value[8];
            std::snprintf(value, sizeof value, "x%x", c);
            xml.writeEmptyElement(QStringLiteral("byte"));
            xml.writeAttribute(QStringLiteral("value"), QString::fromLatin1(value));
        } else {
            run += ch;
        }
    }
    xml.writeCharacters(QString::fromStdString(run));
}

void textElement(QXmlStreamWriter& xml, const char* name, std::string_view text) {
    // This whitespace stands before the start tag and so never becomes part of the text.
    xml.writeCharacters(QStringLiteral("\n        "));
    xml.writeStartElement(QString::fromLatin1(name));
    writeText(xml, text);
    xml.writeEndElement();
}

// The text of the current element, <byte/> elements included.
std::string elementText(QXmlStreamReader& xml) {
    std::string out;
    while (!xml.atEnd()) {
        // Ends on the element's own end tag, because nested elements are consumed whole below. On
        // malformed XML atEnd() stops the loop and the partial text is returned; ReadTsTable then
        // reports the error.
        xml.readNext();
        if (xml.isCharacters()) {
            out += xml.text().toString().toStdString();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("byte")) {
            QString value = xml.attributes().value(QLatin1String("value")).toString();
            bool ok = false;
            // Both notations are read: "x1b" as hexadecimal and "27" as decimal give the same
            // byte.
            const int code = value.startsWith(QLatin1Char('x')) ? value.mid(1).toInt(&ok, 16)
                                                                : value.toInt(&ok, 10);
            // Above 0x7F a single byte would not be a character in UTF-8.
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

// A translation of length variants: the first <lengthvariant>'s text, and a note saying so.
std::string firstVariant(QXmlStreamReader& xml, std::string& note) {
    std::string first;
    int count = 0;
    // Runs to the end tag of the translation. The later variants are read as well, only to be
    // counted: of three, the first is returned and the note says "the first of 3 taken". With
    // none, the text is empty.
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("lengthvariant")) {
            xml.skipCurrentElement();
            continue;
        }
        const std::string text = elementText(xml);
        if (count++ == 0)
            first = text;
    }
    note = "length variants: the first of " + std::to_string(count) + " taken";
    return first;
}

} // namespace

TTsWriter::TTsWriter(QIODevice* device, const std::string& fileName, const std::string& language,
                     const std::string& referenceLanguage)
    : xml_(device), fileName_(QString::fromStdString(fileName)) {
    // Indented by hand: automatic formatting would put breaks into a text that begins with a
    // <byte/> element.
    QXmlStreamWriter& xml = xml_;
    xml.writeStartDocument();
    xml.writeCharacters(QStringLiteral("\n"));
    xml.writeDTD(QStringLiteral("<!DOCTYPE TS>"));
    xml.writeCharacters(QStringLiteral("\n"));
    // TS and the context below stay open for the messages; Finish closes them. Attributes must be
    // written before any characters, which would end the start tag.
    xml.writeStartElement(QStringLiteral("TS"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("2.1"));
    if (!language.empty())
        xml.writeAttribute(QStringLiteral("language"), QString::fromStdString(language));
    if (!referenceLanguage.empty())
        xml.writeAttribute(QStringLiteral("sourcelanguage"),
                           QString::fromStdString(referenceLanguage));
    xml.writeCharacters(QStringLiteral("\n"));
    xml.writeStartElement(QStringLiteral("context"));
    xml.writeCharacters(QStringLiteral("\n    "));
    // No context name: lconvert then gives the key as the plain msgctxt that the tool's own PO
    // and template have, so that msgmerge matches them (a name would make it "name|~~KEY").
    xml.writeEmptyElement(QStringLiteral("name"));
}

void TTsWriter::Add(const TLngEntryView& e) {
    QXmlStreamWriter& xml = xml_;
    xml.writeCharacters(QStringLiteral("\n    "));
    xml.writeStartElement(QStringLiteral("message"));
    xml.writeCharacters(QStringLiteral("\n        "));
    xml.writeEmptyElement(QStringLiteral("location"));
    xml.writeAttribute(QStringLiteral("filename"), fileName_);
    xml.writeAttribute(QStringLiteral("line"), QString::number(e.Line));
    textElement(xml, "source", e.Source);
    textElement(xml, "comment", e.Key);
    std::string note;
    if (!e.HasEquals)
        note = kNoEqualsNote;
    else if (e.Key.empty())
        note = kEmptyKeyNote;
    // The duplicate note comes last because the reader expects kNoEqualsNote at the very start of
    // the text but finds kDuplicateNote anywhere in it.
    if (e.DuplicateOf)
        note += (note.empty() ? "" : " ") + std::string(kDuplicateNote) +
                std::to_string(e.DuplicateOf) + " only.";
    if (!note.empty())
        textElement(xml, "extracomment", note);
    xml.writeCharacters(QStringLiteral("\n        "));
    xml.writeStartElement(QStringLiteral("translation"));
    // The reader turns this mark into Fuzzy; a line without an equals sign gets it even if
    // Untranslated is not set.
    if (e.Untranslated || !e.HasEquals)
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("unfinished"));
    writeText(xml, e.Value);
    xml.writeEndElement();
    xml.writeCharacters(QStringLiteral("\n    "));
    xml.writeEndElement();
}

void TTsWriter::Finish() {
    QXmlStreamWriter& xml = xml_;
    xml.writeCharacters(QStringLiteral("\n"));
    // Closes the context, and the second call closes TS.
    xml.writeEndElement();
    xml.writeCharacters(QStringLiteral("\n"));
    xml.writeEndElement();
    xml.writeEndDocument();
}

std::string WriteTs(const std::vector<TLngEntry>& entries, const std::string& fileName,
                    const std::string& language, const std::string& referenceLanguage) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    TTsWriter writer(&buffer, fileName, language, referenceLanguage);
    for (const auto& e : entries)
        writer.Add(ViewOf(e));
    writer.Finish();
    return out.toStdString();
}

TLngEntryTable ReadTsTable(QIODevice* device, size_t sizeHint) {
    QXmlStreamReader xml(device);
    TLngEntryTable table;
    // Decoded texts are never longer than the file: reserved memory is only taken when used.
    table.Texts.reserve(sizeHint);
    // Refusals are collected, one line each, so that a single exception names all the messages to
    // correct. A bad <byte> value or malformed XML does not wait for this and ends the reading
    // itself.
    std::string refused;
    bool sawTs = false;
    std::string key, value, source, note;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("TS"))
            sawTs = true;
        // Not skipped but entered: the next readNext() goes on to the children, so messages are
        // found at whatever depth they stand.
        if (xml.name() != QLatin1String("message"))
            continue; // into the TS and its contexts
        // The strings are reused from message to message, so a child element that is absent must
        // not leave the previous message's text behind.
        key.clear();
        value.clear();
        source.clear();
        note.clear();
        bool hasEquals = true, duplicateNote = false;
        std::uint8_t retired = 0;
        bool hasComment = false;
        bool unfinished = false;
        const bool numerus =
            xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
        // Taken before the children are read, so that a refusal names the line where the message
        // starts.
        const int line = static_cast<int>(xml.lineNumber());
        while (xml.readNextStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("comment")) {
                key = elementText(xml);
                hasComment = true;
            } else if (name == QLatin1String("source")) {
                source = elementText(xml);
            } else if (name == QLatin1String("extracomment")) {
                const std::string extra = elementText(xml);
                // Only the start of the note counts here, so a duplicate note may follow it.
                if (extra.rfind(kNoEqualsNote, 0) == 0)
                    hasEquals = false;
                if (extra.find(kDuplicateNote) != std::string::npos)
                    duplicateNote = true;
            } else if (name == QLatin1String("translation")) {
                // The type is evaluated before elementText or firstVariant moves the reader on to
                // other tokens.
                const auto type = xml.attributes().value(QLatin1String("type"));
                if (type == QLatin1String("obsolete") || type == QLatin1String("vanished"))
                    retired = RetiredMark(type.toString().toStdString());
                unfinished = type == QLatin1String("unfinished");
                if (numerus) { // its forms are <numerusform> elements: nothing of ours
                    xml.skipCurrentElement();
                    continue;
                }
                if (xml.attributes().value(QLatin1String("variants")) == QLatin1String("yes"))
                    value = firstVariant(xml, note);
                else
                    value = elementText(xml);
            } else {
                xml.skipCurrentElement();
            }
        }
        // Tested before the refusals below: a retired plural or keyless message is dropped
        // silently, while a current one makes the whole file fail. A retired message with a key
        // stays in the table, marked.
        if (retired && (!hasComment || numerus))
            continue; // retired and none of ours
        if (!hasComment) {
            refused += "TS line " + std::to_string(line) + " (source \"" + source +
                       "\"): a message without its key (the comment)\n";
            continue;
        }
        if (numerus) {
            refused += "TS line " + std::to_string(line) + " (key \"" + key +
                       "\"): a plural message (numerus=\"yes\"); a language line holds one "
                       "text\n";
            continue;
        }
        // An entry without an equals sign has no value, even if the translation element holds
        // text.
        if (!hasEquals)
            value.clear();
        TLngReadEntry& e = table.Append(key, value);
        e.HasEquals = hasEquals;
        e.DuplicateNote = duplicateNote;
        e.Retired = retired;
        e.Fuzzy = unfinished;
        if (!note.empty())
            table.SetReadNote(e, note);
    }
    // XML errors come first, since after a broken document a missing TS element or a refused
    // message may only be a consequence.
    if (xml.hasError())
        throw ETsFormat("TS line " + std::to_string(xml.lineNumber()) + ": " +
                        xml.errorString().toStdString());
    if (!sawTs)
        throw ETsFormat("no <TS> element");
    // The last refusal's line break is cut off.
    if (!refused.empty())
        throw ETsFormat(refused.substr(0, refused.size() - 1));
    return table;
}

TLngEntryTable ReadTsTable(const std::string& text) {
    QBuffer buffer;
    // fromRawData does not copy the bytes, so text must outlive the buffer; it does, as the
    // reading is finished before this function returns.
    buffer.setData(QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())));
    buffer.open(QIODevice::ReadOnly);
    return ReadTsTable(&buffer, text.size());
}

std::vector<TLngEntry> ReadTs(const std::string& text) {
    return ReadTsTable(text).ToEntries();
}
