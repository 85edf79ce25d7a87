// TLText::PutPicture: a bitmap as an RTF picture group holding a Windows metafile.
#include "LTexts.h"

#include "AAUT1.h"
#include "DibWriter.h"
#include "MetafileWriter.h"

#include <QImage>

#include <climits>
#include <optional>

namespace {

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

} // namespace

std::optional<std::string> TLText::PictureGroup(const QImage& bitmap, int widthGoal,
                                                int heightGoal) {
    const auto metafile = bitmapMetafile(bitmap);
    if (!metafile)
        return std::nullopt;
    std::string group = "{\\pict\\wmetafile8\\picw";
    group += std::to_string(bitmap.width());
    group += "\\pich";
    group += std::to_string(bitmap.height());
    group += "\\picwgoal";
    group += std::to_string(widthGoal);
    group += "\\pichgoal";
    group += std::to_string(heightGoal);
    group += "\\picscalex100\\picscaley100 ";
    const size_t prefix = group.size();
    if (metafile->size() > (static_cast<size_t>(INT_MAX) - prefix - 1) / 2)
        return std::nullopt;
    static const char digits[] = "0123456789ABCDEF";
    group.resize(prefix + 2 * metafile->size() + 1);
    char* out = group.data() + prefix;
    for (size_t i = 0; i < metafile->size(); ++i) {
        const std::uint8_t byte = (*metafile)[i];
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
        int markerLength = 0;
        const std::vector<int> starts = matchingMarkers(upperName, markerLength);
        if (starts.empty())
            return;
        if (group) {
            replaceMarkers(starts, markerLength, *group);
            return;
        }
        // One group serves every marker. Converting lets window messages run, which may change
        // the document, so the markers are looked up again afterwards.
        const std::uint64_t revision = revision_;
        group = PictureGroup(*bitmap, widthGoal, heightGoal);
        // A bitmap that cannot be converted leaves the document as it was.
        if (!group)
            return;
        if (revision == revision_) {
            replaceMarkers(starts, markerLength, *group);
            return;
        }
    }
}
