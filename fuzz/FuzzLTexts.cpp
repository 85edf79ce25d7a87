// Arbitrary documents through TLText: loading with key markers, marker searches, PutString,
// PutStrings, the variable walk (also with edits in the middle), ReplaceText, InsertText,
// PutPicture in either picture format, UnfilledMarkers and AddRtf, in either build. The
// document must stay within its block (ASan sees any byte past it) and every call must end.
#include "FuzzFiles.h"
#include "LTexts.h"
#include "LTrans.h"
#include "ScriptedDialogs.h"
#include "SysUtils.h"
#include "Variant.h"

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <map>
#include <string>
#include <unistd.h>

namespace {

// A translator whose values hold markers, their own among them.
void setUpTranslator() {
    // The ini and language files carry the program's name in the same folder, and both are written
    // before the translator is created and loads its language.
    SetProgramFileName(FilePath(FuzzFolder() + "prog"));
    FuzzWriteFile(FuzzFolder() + "prog.ini", "[DEFAULT]\r\nKRYPT=3862\r\nLANGUAGE=049\r\n");
    // ~SELF yields its own marker again, so a replacement that searched its own output would never
    // end. ~OPEN and ~CLOSE yield single brackets that can form new markers with the text around
    // them, and ~EMPTY yields nothing.
    FuzzWriteFile(FuzzFolder() + "prog.049", "~K=value\r\n~SELF=again <~SELF>\r\n~OPEN=<\r\n"
                                             "~CLOSE=>\r\n~EMPTY=\r\n~VAR=<V>\r\n");
    CreateTranslator();
    Translator->LoadLanguage();
}

// A text that fills its block exactly is allowed. The abort makes the fuzzer report the input as a
// crash, also in builds without assertions.
void check(const TLText& text) {
    if (text.TextLength() < 0 || text.TextLength() > text.BufferSize())
        std::abort();
}

} // namespace

// Turns one input into a build variant, a buffer size, a document and up to 24 editing steps,
// checking the length after loading and after each step. The TLText is new for each input, while
// translator, dialogs and picture last for the whole process.
extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    static ScriptedDialogs boxes;
    // The comma expression runs the setup once per process, at the first input, as the
    // initialisation of a static.
    static const bool ready = (setUpTranslator(), true);
    static const QImage picture = [] {
        QImage image(3, 2, QImage::Format_Indexed8);
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        image.fill(1);
        return image;
    }();
    (void)ready;
    boxes.Clear();
    // Registered keys would pile up from input to input.
    Translator->UsedKeys.Clear();

    FuzzedDataProvider in(data, size);
    SetVariant(in.ConsumeBool() ? TVariant::Installer : TVariant::Converter);
    TLText text(nullptr);
    // The document below may have up to 80000 bytes, more than the largest block, so texts that do
    // not fit are tried too.
    text.SetBufferSize(in.ConsumeIntegralInRange(0, 70000));
    text.SetDirectory(FilePath(FuzzFolder()));
    text.SetPrintFilename(FilePath(FuzzFolder() + "print.rtf"));
    text.EraseTextfile();
    const std::string document = in.ConsumeRandomLengthString(80000);
    if (in.ConsumeBool()) {
        // Through a template file: keys registered, then replaced on the second load.
        FuzzWriteFile(FuzzFolder() + "t.rtf", document);
        TStringList list;
        list.Add("t.rtf");
        text.SetRtfList(list);
        text.ChangeLanguage();
        text.LoadTextfile("t.rtf");
    } else {
        text.InsertText(document, 0);
    }
    check(text);

    for (int step = 0; step < 24 && in.remaining_bytes() > 0; ++step) {
        // Reaches two places beyond either end: with a text of 10 characters, -2 to 12.
        const int position = in.ConsumeIntegralInRange(-2, text.TextLength() + 2);
        std::string name;
        switch (in.ConsumeIntegralInRange(0, 11)) {
        case 0: {
            // The search changes its position argument, so it gets a copy. A negative result means
            // nothing was found; any other must point at a '<' inside the text.
            int p = position;
            text.FindMarker(p, name);
            if (p >= 0 && (p >= text.TextLength() || text.Text()[static_cast<size_t>(p)] != '<'))
                std::abort();
            break;
        }
        case 1: {
            int p = position;
            text.FindKeyMarker(p, name);
            // Same rule as for FindMarker, but the position found is that of the '~'.
            if (p >= 0 && (p >= text.TextLength() || text.Text()[static_cast<size_t>(p)] != '~'))
                std::abort();
            break;
        }
        case 2:
            text.PutString(in.ConsumeRandomLengthString(300), in.ConsumeRandomLengthString(300));
            break;
        case 3: {
            const std::string value = in.ConsumeRandomLengthString(64);
            int walked = 0;
            // The value may itself contain variables, so the walk could keep finding new ones; the
            // limit ends it after 5000.
            for (name = text.GetFirstVariable(); !name.empty() && walked < 5000;
                 name = text.GetNextVariable(), ++walked)
                text.ReplaceVariable(value);
            // One more replacement after the walk, usually when there is no current variable left.
            text.ReplaceVariable(value);
            break;
        }
        case 4:
            // Start and second number are drawn independently, so the second can be the smaller
            // one, and either can lie outside the text.
            text.ReplaceText(in.ConsumeRandomLengthString(300), position,
                             in.ConsumeIntegralInRange(-2, text.TextLength() + 2));
            break;
        case 5:
            text.InsertText(in.ConsumeRandomLengthString(300), position);
            break;
        case 6:
            text.SetPictureFormat(in.ConsumeBool() ? TPictureFormat::Png
                                                   : TPictureFormat::Metafile);
            // Position and its negative serve as the picture's two goals, so unless both are zero
            // one of them is negative: 5 gives 5 and -5.
            text.PutPicture(in.ConsumeRandomLengthString(16), &picture, position, -position);
            break;
        case 7:
            text.AddRtf();
            break;
        case 8: {
            std::map<std::string, std::string> values;
            // The right side of the assignment is evaluated first, so the value is drawn before
            // its name. A name drawn twice keeps the later value.
            for (int i = in.ConsumeIntegralInRange(0, 6); i > 0; --i)
                values[in.ConsumeRandomLengthString(16)] = in.ConsumeRandomLengthString(64);
            text.PutStrings(values);
            break;
        }
        case 9: {
            // A walk interrupted by reading or editing the document.
            const std::string value = in.ConsumeRandomLengthString(32);
            name = text.GetFirstVariable();
            for (int walked = 0; !name.empty() && walked < 5000; ++walked) {
                text.ReplaceVariable(value);
                // 1 reads the text and 2 inserts into it between two steps of the walk; 0 and 3
                // let the walk go on undisturbed.
                const int action = in.ConsumeIntegralInRange(0, 3);
                if (action == 1)
                    (void)text.Text();
                else if (action == 2)
                    text.InsertText(value, in.ConsumeIntegralInRange(0, text.TextLength()));
                name = text.GetNextVariable();
            }
            break;
        }
        case 10: {
            // Every name reported unfilled is one PutString finds.
            const std::vector<std::string> names = text.UnfilledMarkers();
            if (names.empty())
                break;
            const int before = text.TextLength();
            text.PutString(names[in.ConsumeIntegralInRange<size_t>(0, names.size() - 1)], "");
            // Filling a marker with an empty string removes at least its brackets, so the text
            // must get shorter; an equal length means the reported name was not found.
            if (text.TextLength() >= before)
                std::abort();
            break;
        }
        default:
            // Any byte value is searched for, from positions that may lie outside the text; only
            // the call itself is tested, not its result.
            text.FindChar(static_cast<char>(in.ConsumeIntegral<unsigned char>()), position);
            break;
        }
        check(text);
    }
    boxes.Clear();
    return 0;
}
