// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Translation.h"

#include <QCoreApplication>
#include <QStringList>

namespace platform {

namespace {

// Fills %1 to %9 in one pass, so that a % in an argument is kept as it is.
QString filled(const QString& text, const QStringList& arguments) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 1 < text.size()) {
            int n = text[i + 1].digitValue();
            // A non-digit gives -1 and fails the range test, so its % is copied. With two
            // arguments, "%1 of %3" fills %1 and leaves %3 as written; "%10" reads as %1 followed
            // by 0.
            if (n >= 1 && n <= arguments.size()) {
                out += arguments[n - 1];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Looks the sentence up with its placeholders still in it, then resolves the arguments recursively
// with the same flag and fills them in. A null context skips the lookup for this phrase only; its
// arguments may still be translated.
QString said(const Phrase& phrase, bool translate) {
    QString text = translate && phrase.context ? QCoreApplication::translate(phrase.context, phrase.text.c_str())
                                               : QString::fromStdString(phrase.text);
    if (phrase.arguments.empty()) return text;
    QStringList arguments;
    for (auto& argument : phrase.arguments) arguments.push_back(said(argument, translate));
    return filled(text, arguments);
}

}  // namespace

std::string translated(const char* context, const char* text) {
    return QCoreApplication::translate(context, text).toStdString();
}

std::string translated(const char* context, const char* text, const char* disambiguation, int count) {
    // Qt picks the plural form by the count and puts the number in place of %n.
    return QCoreApplication::translate(context, text, disambiguation, count).toStdString();
}

std::string Phrase::english() const { return said(*this, false).toStdString(); }
std::string Phrase::translated() const { return said(*this, true).toStdString(); }

}  // namespace platform
