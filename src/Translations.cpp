// SPDX-License-Identifier: GPL-3.0-or-later
#include "Translations.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace zonelet {

namespace {

// "de-DE" and "de_DE.UTF-8" as "de_DE"; "de" stays.
QString normalized(QString language) {
    language.replace('-', '_');
    if (auto dot = language.indexOf('.'); dot >= 0) language.truncate(dot);
    if (auto at = language.indexOf('@'); at >= 0) language.truncate(at);
    return language;
}

// A language with its region, then the language alone: "de_AT", "de".
QStringList candidates(const QString& language) {
    QStringList out{language};
    if (auto underscore = language.indexOf('_'); underscore > 0) out.append(language.left(underscore));
    return out;
}

bool writtenAs(const QString& language) {
    return language.isEmpty() || language == "C" || language == "POSIX" || language == "en" ||
           language.startsWith("en_");
}

}  // namespace

Translations::Translations(const QStringList& languages) {
    for (const auto& entry : languages) {
        auto language = normalized(entry);
        // A user who prefers English before a language we have is shown the texts as written.
        if (writtenAs(language)) return;
        for (const auto& candidate : candidates(language)) {
            auto path = QString(directory) + "/zonelet_" + candidate + ".qm";
            if (!QFile::exists(path)) continue;
            auto program = std::make_unique<QTranslator>();
            if (!program->load(path)) continue;
            QCoreApplication::installTranslator(program.get());
            installed_.push_back(std::move(program));
            language_ = candidate;
            // Qt's own texts (a line edit's menu, the colour picker), where they are installed.
            auto qt = std::make_unique<QTranslator>();
            if (qt->load("qtbase_" + candidate, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
                QCoreApplication::installTranslator(qt.get());
                installed_.push_back(std::move(qt));
            }
            return;
        }
    }
}

Translations Translations::forDesktop(bool real) {
    return Translations(real ? QLocale::system().uiLanguages() : QStringList());
}

Translations::~Translations() {
    for (auto& translator : installed_) QCoreApplication::removeTranslator(translator.get());
}

}  // namespace zonelet
