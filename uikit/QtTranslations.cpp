#include "uikit/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace toliva {
namespace {

// The catalogue installed now; replaced or removed by the next call. It
// lives as long as the process (the application keeps a pointer to it).
std::unique_ptr<QTranslator>& installedCatalogue() {
    static std::unique_ptr<QTranslator> catalogue;
    return catalogue;
}

void removeInstalled() {
    std::unique_ptr<QTranslator>& installed = installedCatalogue();
    if (!installed) return;
    QCoreApplication::removeTranslator(installed.get());
    installed.reset();
}

}  // namespace

QString QtCatalogueName(const QString& languageCode) {
    if (languageCode == QLatin1String("cn")) return QStringLiteral("qtbase_zh_CN");
    return {};
}

bool ApplyQtLanguage(const QString& languageCode, const QString& folder) {
    if (!QCoreApplication::instance()) return false;
    const QString name = QtCatalogueName(languageCode);
    if (name.isEmpty()) {
        removeInstalled();
        return true;
    }
    auto catalogue = std::make_unique<QTranslator>();
    const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    if (!catalogue->load(name, from)) {
        // Qt's texts stay English rather than keep another language.
        removeInstalled();
        return false;
    }
    removeInstalled();
    if (!QCoreApplication::installTranslator(catalogue.get())) return false;
    installedCatalogue() = std::move(catalogue);
    return true;
}

}  // namespace toliva
