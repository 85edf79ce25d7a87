// TLText::PutPicture: a bitmap as an RTF picture group holding a Windows metafile or a PNG.
#include "LTexts.h"

#include "AAUT1.h"
#include "DibWriter.h"
#include "MetafileWriter.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <climits>
#include <optional>

namespace {

// A colour with alpha as it shows on white paper.
QRgb blendOntoWhite(QRgb c) {
    const int a = qAlpha(c);
    const auto blend = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
    return qRgb(blend(qRed(c)), blend(qGreen(c)), blend(qBlue(c)));
}

// Window messages are processed after every this many bytes of picture data.
constexpr size_t MessageCadence = 100;

// The metafile that draws the bitmap's device-independent form over its own extent.
std::optional<std::vector<std::uint8_t>> bitmapMetafile(const QImage& bitmap) {
    TDib dib;
    if (!GetDIB(bitmap, dib))
        return std::nullopt;
    TMetafileWriter metafile;
    metafile.SetWindowOrg(0, 0);
    metafile.SetWindowExt(dib.Width, dib.Height);
    metafile.SetStretchBltMode(COLORONCOLOR);
    metafile.StretchDIBits(0, 0, dib.Width, dib.Height, 0, 0, dib.Width, dib.Height, dib,
                           DIB_RGB_COLORS, SRCCOPY);
    std::vector<std::uint8_t> bytes;
    if (!metafile.Close(bytes))
        return std::nullopt;
    return bytes;
}

// The bitmap as PNG, as Qt writes it.
std::optional<std::vector<std::uint8_t>> pngBytes(const QImage& bitmap) {
    QByteArray png;
    QBuffer buffer(&png);
    if (bitmap.isNull() || !buffer.open(QIODevice::WriteOnly) || !bitmap.save(&buffer, "PNG"))
        return std::nullopt;
    return std::vector<std::uint8_t>(png.begin(), png.end());
}

} // namespace

QImage OntoWhite(const QImage& bitmap) {
    if (!bitmap.hasAlphaChannel())
        return bitmap;
    if (bitmap.format() == QImage::Format_Indexed8) {
        // The colour table carries the alpha: each colour blended once.
        QImage flat = bitmap;
        QList<QRgb> table = flat.colorTable();
        for (QRgb& c : table)
            c = blendOntoWhite(c);
        flat.setColorTable(table);
        return flat;
    }
    const QImage source = bitmap.convertToFormat(QImage::Format_ARGB32);
    QImage flat(source.width(), source.height(), QImage::Format_RGB888);
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        uchar* out = flat.scanLine(y);
        for (int x = 0; x < source.width(); ++x) {
            const QRgb c = blendOntoWhite(in[x]);
            *out++ = static_cast<uchar>(qRed(c));
            *out++ = static_cast<uchar>(qGreen(c));
            *out++ = static_cast<uchar>(qBlue(c));
        }
    }
    return flat;
}

std::optional<std::string> TLText::PictureGroup(const QImage& bitmap, int widthGoal, int heightGoal,
                                                TPictureFormat format) {
    QImage flat = OntoWhite(bitmap);
    // Qt reads 24-bit files as 32-bit pixels without alpha: they stay 24-bit.
    if (flat.format() == QImage::Format_RGB32)
        flat = flat.convertToFormat(QImage::Format_RGB888);
    const auto bytes = format == TPictureFormat::Png ? pngBytes(flat) : bitmapMetafile(flat);
    if (!bytes)
        return std::nullopt;
    std::string group =
        format == TPictureFormat::Png ? "{\\pict\\pngblip\\picw" : "{\\pict\\wmetafile8\\picw";
    group += std::to_string(bitmap.width());
    group += "\\pich";
    group += std::to_string(bitmap.height());
    group += "\\picwgoal";
    group += std::to_string(widthGoal);
    group += "\\pichgoal";
    group += std::to_string(heightGoal);
    group += "\\picscalex100\\picscaley100 ";
    const size_t prefix = group.size();
    if (bytes->size() > (static_cast<size_t>(INT_MAX) - prefix - 1) / 2)
        return std::nullopt;
    static const char digits[] = "0123456789ABCDEF";
    group.resize(prefix + 2 * bytes->size() + 1);
    char* out = group.data() + prefix;
    for (size_t i = 0; i < bytes->size(); ++i) {
        const std::uint8_t byte = (*bytes)[i];
        *out++ = digits[byte >> 4];
        *out++ = digits[byte & 0x0F];
        if (i % MessageCadence == MessageCadence - 1)
            processMessages();
    }
    group.back() = '}';
    return group;
}

void TLText::PutPicture(const std::string& name, const QImage* bitmap, int widthGoal,
                        int heightGoal) {
    if (!bitmap)
        return;
    std::string marker = "_";
    marker += name;
    const std::string upperName = UpperCaseGerman(marker);
    std::optional<std::string> group;
    for (;;) {
        settle();
        std::vector<TRtfMarker> found;
        for (const auto& m : variables())
            if (UpperCaseGerman(m.Name) == upperName)
                found.push_back(m);
        if (found.empty())
            return;
        // One group serves every marker. Converting lets window messages run, which may change
        // the document, so the markers are looked up again afterwards.
        const std::uint64_t revision = revision_;
        if (!group)
            group = PictureGroup(*bitmap, widthGoal, heightGoal, pictureFormat_);
        // A bitmap that cannot be converted leaves the document as it was.
        if (!group)
            return;
        if (revision == revision_) {
            // One copy of the group, behind the space that removed characters may need.
            const std::string pool = " " + *group;
            std::vector<Edit> edits;
            for (const auto& m : found)
                markerEditsAt(m, 1, group->size(), 0, edits);
            applyAllOrNone(edits, pool);
            return;
        }
    }
}
