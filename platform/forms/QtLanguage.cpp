#include "QtLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <map>
#include <memory>

namespace {
// Program-wide, as the application's translators are: the installed translation and its
// language, so that a translation of the window in the same language loads nothing again.
struct TInstalled {
    std::unique_ptr<QTranslator> Translator;
    std::string Language;
};
TInstalled& installed() {
    static TInstalled current;
    return current;
}
} // namespace

std::string QtLanguageOfCountry(const std::string& countryNumber) {
    static const std::map<std::string, std::string> languages = {
        {"049", "de"},    {"043", "de"}, {"041", "de"}, {"033", "fr"}, {"032", "fr"}, {"039", "it"},
        {"034", "es"},    {"031", "nl"}, {"045", "da"}, {"046", "sv"}, {"047", "nb"}, {"048", "pl"},
        {"042", "cs"},    {"036", "hu"}, {"007", "ru"}, {"090", "tr"}, {"081", "ja"}, {"082", "ko"},
        {"086", "zh_CN"}, {"358", "fi"}, {"351", "pt"}, {"380", "uk"}, {"421", "sk"}};
    const auto found = languages.find(countryNumber);
    return found == languages.end() ? std::string() : found->second;
}

bool SetQtLanguage(const std::string& countryNumber) {
    TInstalled& current = installed();
    const std::string language = QtLanguageOfCountry(countryNumber);
    if (current.Translator && language == current.Language)
        return true;
    if (current.Translator) {
        QCoreApplication::removeTranslator(current.Translator.get());
        current = {};
    }
    if (language.empty())
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + QString::fromStdString(language),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    current = {std::move(translator), language};
    return true;
}
