// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's texts in the user's language. Only a real desktop asks for them: the simulated
// desktop shows its texts as written (English), whatever the locale says.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QTranslator;

namespace zonelet {

class Translations {
public:
    // `languages` are the user's languages in the order of preference, as the locale gives them
    // ("de-DE", "de", ...). The first that is English (the texts as written) or has a
    // translation of the program decides; that translation, and Qt's own for its language where
    // it is installed, stay installed in the application while this object lives.
    explicit Translations(const QStringList& languages);
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // The user's languages (the locale's, LANGUAGE first) on a real desktop; none on the
    // simulated one, whose texts stay as written.
    static Translations forDesktop(bool real);

    // The language the program's texts are shown in ("de"), or empty for the texts as written.
    const QString& language() const { return language_; }

    // Where the program's translations are: one zonelet_LANG.qm per language, built in.
    static constexpr const char* directory = ":/translations";

private:
    QString language_;
    std::vector<std::unique_ptr<QTranslator>> installed_;
};

}  // namespace zonelet
