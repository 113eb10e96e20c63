// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A text the user reads, in the user's language where the program has a translation loaded for
// it, else as written (English). Translations are loaded for real desktops only, so the
// simulated desktop always shows its texts as written.
//
// `context` groups the texts of one place for the translator. lupdate collects every call with
// literal arguments (the build tells it to read `translated` as Qt's `translate`); a text kept in
// a table is marked with QT_TRANSLATE_NOOP and translated where it is shown.

#include <QtGlobal>
#include <string>
#include <vector>

namespace platform {

std::string translated(const char* context, const char* text);

// A text with a count in it, written %n. The text given is the English form for that count (the
// caller picks "1 line" or "%n lines"); a translation has the forms its own language needs.
// `disambiguation` tells two uses of one text apart for the translator (or is null), as in
// QCoreApplication::translate.
std::string translated(const char* context, const char* text, const char* disambiguation, int count);

// A text said in two places: as written on a terminal or in the log, and in the user's language
// in a window. It is kept as its source and its arguments, so that the translation sees the
// sentence whole: %1, %2 ... (up to %9) in `text` stand for the arguments in order. An argument
// is a phrase of its own, translated with the rest (a desktop's name), or, without a context, a
// value shown as it is (a display's name, what a program answered).
struct Phrase {
    std::string text;
    const char* context = nullptr;  // null: no translation changes it
    std::vector<Phrase> arguments = {};

    std::string english() const;
    std::string translated() const;
};


}  // namespace platform
