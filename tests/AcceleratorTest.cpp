// No two controls reachable together share an accelerator letter: for each window of the
// converter and each language, the keys its stored definition shows (buttons, check boxes,
// labels and the menu bar's titles in one group; each menu's items in a group of their own)
// are looked up in the language sources, and the letters after "&" must differ in each group.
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
                open.push_back(attr("class") == "QMenu" ? attr("name") : std::string());
            else if (name == "action")
                action = attr("name");
            else if (name == "property")
                property = attr("name");
            else if (name == "addaction" && !innermostMenu().empty())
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
            else if (name == "property")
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

// Keys and texts of every language source of the converter for one country number.
std::map<std::string, std::string> languageTexts(const std::string& number) {
    std::map<std::string, std::string> texts;
    for (const char* folder : {"common", "vornaxel"})
        for (const auto& entry :
             std::filesystem::directory_iterator(std::string(LANG_SOURCE_DIR) + "/" + folder)) {
            if (entry.path().extension() != "." + number)
                continue;
            std::ifstream in(entry.path());
            std::string line;
            while (std::getline(in, line)) {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                const size_t eq = line.find('=');
                if (line.rfind('~', 0) == 0 && eq != std::string::npos)
                    texts[line.substr(0, eq)] = line.substr(eq + 1);
            }
        }
    return texts;
}

// The accelerator letter of a text, lower case (CP1252), or 0; "&&" is a plain "&".
unsigned char accelerator(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        auto c = static_cast<unsigned char>(text[i + 1]);
        if (c < 0x80)
            return static_cast<unsigned char>(std::tolower(c));
        return (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? static_cast<unsigned char>(c + 0x20) : c;
    }
    return 0;
}

struct WindowLanguage {
    const char* ui;
    const char* language;
};

void PrintTo(const WindowLanguage& c, std::ostream* os) {
    *os << c.ui << " " << c.language;
}

class Accelerators : public testing::TestWithParam<WindowLanguage> {};

TEST_P(Accelerators, DifferInEachGroupOfTheWindow) {
    const auto texts = languageTexts(GetParam().language);
    ASSERT_FALSE(texts.empty());
    const auto groups = keyGroups(std::string(CONVERTER_SOURCE_DIR) + "/" + GetParam().ui);
    ASSERT_FALSE(groups.empty());
    for (const auto& [group, keys] : groups) {
        std::map<unsigned char, std::string> taken;
        for (const auto& key : keys) {
            const auto found = texts.find(key);
            ASSERT_NE(found, texts.end()) << key << " has no text";
            const unsigned char letter = accelerator(found->second);
            if (!letter)
                continue;
            const auto [at, fresh] = taken.emplace(letter, key);
            EXPECT_TRUE(fresh) << GetParam().ui << " " << group << ": " << key << " and "
                               << at->second << " share the letter '" << letter << "'";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, Accelerators,
    testing::Values(WindowLanguage{"Konvert.ui", "049"}, WindowLanguage{"Konvert.ui", "044"},
                    WindowLanguage{"Konvert.ui", "033"}, WindowLanguage{"Konvert.ui", "034"},
                    WindowLanguage{"Myabout.ui", "049"}, WindowLanguage{"Myabout.ui", "044"},
                    WindowLanguage{"Myabout.ui", "033"}, WindowLanguage{"Myabout.ui", "034"}),
    [](const auto& info) {
        std::string name = info.param.ui;
        return name.substr(0, name.find('.')) + "_" + info.param.language;
    });

TEST(AcceleratorLetter, FollowsTheAmpersand) {
    EXPECT_EQ(accelerator("&OK"), 'o');
    EXPECT_EQ(accelerator("O&ptionen"), 'p');
    EXPECT_EQ(accelerator("Fish && &Chips"), 'c');
    EXPECT_EQ(accelerator("&\xC4nderung"), 0xE4); // Ä and ä are one letter
    EXPECT_EQ(accelerator("no letter"), 0);
}

// The check finds a clash where there is one: the window's groups as read from its definition.
TEST(AcceleratorGroups, ComeFromTheWindowDefinition) {
    const auto groups = keyGroups(std::string(CONVERTER_SOURCE_DIR) + "/Konvert.ui");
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
