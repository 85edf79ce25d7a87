// No two controls reachable together share an accelerator letter: for each window of both
// programs and each shipped language, the keys its stored definition shows (buttons, check
// boxes, labels, tabs and the menu bar's titles in one group; each menu's items in a group of
// their own) are looked up in the program's language sources, and the letters after "&" must
// differ in each group. The language editor builds its menus in code: its test checks them.
#include "ShippedLanguages.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Group = std::vector<std::string>; // translation keys

// The window's groups: "window" and one per menu.
std::map<std::string, Group> keyGroups(const std::string& uiFile) {
    QFile file(QString::fromStdString(uiFile));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << uiFile;
    QXmlStreamReader xml(&file);
    std::map<std::string, std::string> actionKeys; // action name -> key
    std::map<std::string, std::vector<std::string>> menuActions;
    std::map<std::string, Group> groups;
    // The open widget elements: a menu's name, or empty for any other widget.
    std::vector<std::string> open;
    std::string property, action;
    const auto innermostMenu = [&]() -> std::string {
        for (auto it = open.rbegin(); it != open.rend(); ++it)
            if (!it->empty())
                return *it;
        return {};
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name().toString().toStdString();
            const auto attr = [&](const char* a) {
                return xml.attributes().value(QString::fromLatin1(a)).toString().toStdString();
            };
            if (name == "widget")
                open.push_back(attr("class") == "QMenu"      ? attr("name")
                               : attr("class") == "QMenuBar" ? std::string("window")
                                                             : std::string());
            else if (name == "action")
                action = attr("name");
            else if (name == "property" || name == "attribute")
                property = attr("name");
            else if (name == "addaction" && !innermostMenu().empty())
                // An action right on the menu bar is reached with the window's controls.
                menuActions[innermostMenu()].push_back(attr("name"));
            else if (name == "string" && (property == "text" || property == "title")) {
                const std::string text = xml.readElementText().toStdString();
                if (text.rfind('~', 0) != 0)
                    continue;
                // A menu's title is on the menu bar, with the window's other controls; a
                // submenu's title is among its parent menu's items.
                std::string parentMenu;
                for (auto it = open.rbegin() + (open.empty() ? 0 : 1); it != open.rend(); ++it)
                    if (!it->empty()) {
                        parentMenu = *it;
                        break;
                    }
                if (!action.empty())
                    actionKeys[action] = text;
                else if (property == "title" && !open.empty() && !open.back().empty() &&
                         !parentMenu.empty())
                    groups[parentMenu].push_back(text);
                else
                    groups["window"].push_back(text);
            }
        } else if (xml.isEndElement()) {
            const auto name = xml.name().toString().toStdString();
            if (name == "widget" && !open.empty())
                open.pop_back();
            else if (name == "action")
                action.clear();
            else if (name == "property" || name == "attribute")
                property.clear();
        }
    }
    EXPECT_FALSE(xml.hasError()) << uiFile << ": " << xml.errorString().toStdString();
    for (const auto& [menu, actions] : menuActions)
        for (const auto& a : actions)
            if (actionKeys.count(a))
                groups[menu].push_back(actionKeys[a]);
    return groups;
}

// Keys and texts of every language source of a program for one country number; a source of the
// UTF-8 form (marked) read as UTF-8, any other as code page 1252 (Latin-1 for the letters).
std::map<std::string, QString> languageTexts(const std::string& program,
                                             const std::string& number) {
    std::map<std::string, QString> texts;
    for (const std::string& folder : {std::string("common"), program})
        for (const auto& entry :
             std::filesystem::directory_iterator(std::string(LANG_SOURCE_DIR) + "/" + folder)) {
            if (entry.path().extension() != "." + number)
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::string line;
            bool utf8 = false;
            for (bool first = true; std::getline(in, line); first = false) {
                if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) {
                    utf8 = true;
                    line.erase(0, 3);
                }
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                const size_t eq = line.find('=');
                if (line.rfind('~', 0) == 0 && eq != std::string::npos) {
                    const std::string value = line.substr(eq + 1);
                    texts[line.substr(0, eq)] =
                        utf8 ? QString::fromUtf8(value) : QString::fromLatin1(value);
                }
            }
        }
    return texts;
}

// The accelerator letter of a text, lower case, or 0; "&&" is a plain "&".
char32_t accelerator(const QString& text) {
    const std::u32string letters = text.toStdU32String();
    for (size_t i = 0; i + 1 < letters.size(); ++i) {
        if (letters[i] != U'&')
            continue;
        if (letters[i + 1] == U'&') {
            ++i;
            continue;
        }
        return static_cast<char32_t>(QChar::toLower(letters[i + 1]));
    }
    return 0;
}

std::string shown(char32_t letter) {
    return QString::fromUcs4(&letter, 1).toStdString();
}

struct WindowLanguage {
    std::string program; // its language sources: lang/common and lang/PROGRAM
    std::string ui;      // below the source folder
    std::string language;
};

void PrintTo(const WindowLanguage& c, std::ostream* os) {
    *os << c.program << " " << c.ui << " " << c.language;
}

// Every window definition of each program, in every shipped language.
std::vector<WindowLanguage> windowRows() {
    const std::vector<std::string> shared = {"shared/LSelCos.ui", "shared/Lform2s.ui",
                                             "shared/LngInps.ui"};
    const std::map<std::string, std::vector<std::string>> windows = {
        {"vornaxel", {"converter/window/Konvert.ui", "converter/window/Myabout.ui"}},
        {"setup", {"installer/Setupmai.ui", "installer/Info.ui"}}};
    std::vector<WindowLanguage> rows;
    for (const auto& language : ShippedLanguages(LANGUAGE_LIST))
        for (const auto& [program, own] : windows) {
            std::vector<std::string> all = own;
            all.insert(all.end(), shared.begin(), shared.end());
            for (const auto& ui : all)
                rows.push_back({program, ui, language.Number});
        }
    return rows;
}

class Accelerators : public testing::TestWithParam<WindowLanguage> {};

TEST_P(Accelerators, DifferInEachGroupOfTheWindow) {
    const auto texts = languageTexts(GetParam().program, GetParam().language);
    ASSERT_FALSE(texts.empty());
    const auto groups = keyGroups(std::string(SOURCE_DIR) + "/" + GetParam().ui);
    ASSERT_FALSE(groups.empty());
    for (const auto& [group, keys] : groups) {
        std::map<char32_t, std::string> taken;
        for (const auto& key : keys) {
            const auto found = texts.find(key);
            ASSERT_NE(found, texts.end()) << key << " has no text";
            const char32_t letter = accelerator(found->second);
            if (!letter)
                continue;
            const auto [at, fresh] = taken.emplace(letter, key);
            EXPECT_TRUE(fresh) << GetParam().ui << " " << group << ": " << key << " and "
                               << at->second << " share the letter '" << shown(letter) << "'";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, Accelerators, testing::ValuesIn(windowRows()),
                         [](const auto& row) {
                             std::string ui = row.param.ui;
                             ui = ui.substr(ui.rfind('/') + 1);
                             return row.param.program + "_" + ui.substr(0, ui.find('.')) + "_" +
                                    row.param.language;
                         });

// The calendar server dialog sets its texts in code (CaldavTextKeys): its labels and check boxes.
TEST(Accelerators, DifferInTheCalendarServerDialog) {
    const std::vector<std::string> keys = {"~CALDAV_URL", "~CALDAV_USER", "~CALDAV_PASSWORD",
                                           "~CALDAV_REMEMBER", "~CALDAV_PRUNE"};
    for (const auto& language : ShippedLanguages(LANGUAGE_LIST)) {
        const auto texts = languageTexts("vornaxel", language.Number);
        std::map<char32_t, std::string> taken;
        for (const auto& key : keys) {
            const auto found = texts.find(key);
            ASSERT_NE(found, texts.end()) << key << " has no text in " << language.Number;
            if (const char32_t letter = accelerator(found->second)) {
                const auto [at, fresh] = taken.emplace(letter, key);
                EXPECT_TRUE(fresh) << language.Number << ": " << key << " and " << at->second
                                   << " share the letter '" << shown(letter) << "'";
            }
        }
    }
}

TEST(AcceleratorLetter, FollowsTheAmpersand) {
    EXPECT_EQ(accelerator(QStringLiteral("&OK")), U'o');
    EXPECT_EQ(accelerator(QStringLiteral("O&ptionen")), U'p');
    EXPECT_EQ(accelerator(QStringLiteral("Fish && &Chips")), U'c');
    EXPECT_EQ(accelerator(QString::fromLatin1("&\xC4nderung")), U'\u00E4'); // Ä and ä: one letter
    EXPECT_EQ(accelerator(QString::fromUtf8("\xD0\x9F\xD0\xB0&\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C")),
              U'\u0440'); // Cyrillic: the whole letter, not its first byte
    EXPECT_EQ(accelerator(QString::fromUtf8("&\xD0\xA4")),
              accelerator(QString::fromUtf8("&\xD1\x84")));
    EXPECT_EQ(accelerator(QStringLiteral("no letter")), U'\0');
}

// The check finds a clash where there is one: the window's groups as read from its definition.
TEST(AcceleratorGroups, ComeFromTheWindowDefinition) {
    const auto groups = keyGroups(std::string(SOURCE_DIR) + "/converter/window/Konvert.ui");
    ASSERT_TRUE(groups.count("window"));
    const Group& window = groups.at("window");
    for (const char* key : {"~OK", "~OPTIONS", "~HELP", "~DELETE", "~YEARLY_DATES"})
        EXPECT_NE(std::find(window.begin(), window.end(), key), window.end()) << key;
    ASSERT_TRUE(groups.count("OptionsMenu"));
    EXPECT_EQ(groups.at("OptionsMenu"),
              (Group{"~TABLE_CODEPAGE", "~CHANGE_LANGUAGE", "~EDIT_LANGUAGE", "~CODEPAGE_AUTO",
                     "~CALENDAR_SERVER"}));
    EXPECT_EQ(groups.at("HelpMenu"), (Group{"~HELP", "~INFO"}));
}

} // namespace
