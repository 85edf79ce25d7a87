#include "QtLanguage.h"

#include "Languages.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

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
    // Qt's own texts are English: no translation to load for English.
    const std::string code = LanguageCodeOfNumber(countryNumber);
    return code == "en" ? std::string() : code;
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
