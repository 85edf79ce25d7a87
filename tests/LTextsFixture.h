#pragma once
// A TLText of either program's build, owned by a window stand-in, in a program folder of its
// own with scripted message boxes.
#include "LTexts.h"
#include "LanguageFixture.h"
#include "Variant.h"
#include "VariantScope.h"

#include <QObject>

#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// The keys of the component's messages, as a fresh component holds them.
inline const std::vector<std::string> kLTextKeys = {"~ERROR_LTEXT_READ_RICH_TEXT_FILE",
                                                    "~ERROR_LTEXT_WRITE_RICH_TEXT_FILE",
                                                    "~ERROR_LTEXT_REPLACE_TEXT",
                                                    "~ERROR_LTEXT_GETDUMMY",
                                                    "~ERROR_LTEXT_GETVAR",
                                                    "~ERROR_LTEXT_BUFFER_TOO_SMALL",
                                                    "~ERROR_LTEXT_RTF_FILE_IN_USE"};

// A test text for failure messages: quoted, at most 60 bytes, odd bytes as \xNN.
inline std::string Shown(const std::string& text) {
    std::string out = "\"";
    for (const char c : text.substr(0, 60)) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 32 && u < 127) {
            out += c;
        } else {
            static const char digits[] = "0123456789ABCDEF";
            out += "\\x";
            out += digits[u >> 4];
            out += digits[u & 15];
        }
    }
    return out + (text.size() > 60 ? "...\"" : "\"");
}

inline const char* VariantName(TVariant v) {
    return v == TVariant::Installer ? "Installer" : "Converter";
}

class LTextFixture {
public:
    explicit LTextFixture(TVariant variant = TVariant::Installer) : variant_(variant) {
        Make(variant);
    }
    ~LTextFixture() {
        Owner.reset();
        TLText::SetBlockAllocator(nullptr);
    }

    // A fresh component of that build (the old one goes with its owner); the variant before the
    // fixture comes back at its end.
    TLText& Make(TVariant variant) {
        SetVariant(variant);
        Owner = std::make_unique<QObject>();
        Text = new TLText(Owner.get());
        return *Text;
    }
    // Makes the document hold exactly these bytes.
    void SetDocument(const std::string& bytes) {
        if (Text->TextLength() > 0) {
            ASSERT_TRUE(Text->ReplaceText("", 0, Text->TextLength() - 1));
        }
        ASSERT_TRUE(Text->InsertText(bytes, 0));
        F.Boxes.Clear();
    }
    std::string Doc() const { return std::string(Text->Text()); }
    // Texts of the boxes shown so far; every one must be an error box with an OK button.
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : F.Boxes.Boxes()) {
            EXPECT_EQ(box.Type, mtError) << box.Text;
            EXPECT_EQ(box.Buttons, static_cast<TMsgDlgButtons>(mbOK)) << box.Text;
            texts.push_back(box.Text);
        }
        return texts;
    }
    // A translator with that language loaded (scrambled file, as the programs store it).
    void LoadLanguage(const std::vector<std::string>& lines, const std::string& number = "049") {
        F.WriteLanguage(number, lines);
        if (!Translator)
            CreateTranslator();
        Translator->LanguageFileName = F.LanguageFile(number);
        ASSERT_TRUE(Translator->LoadLanguage());
    }
    // Writes a template into the component's folder (Directory is the fixture's folder).
    std::string Template(const std::string& name, const std::string& bytes) {
        Text->SetDirectory(FilePath(F.Dir.Path()));
        F.Dir.Write(name, bytes);
        return F.Dir.File(name);
    }

    LanguageFixture F;
    std::unique_ptr<QObject> Owner;
    TLText* Text = nullptr; // owned by Owner

private:
    // Declared last: set before Make, restored right after the destructor's body.
    TVariantScope variant_;
};
