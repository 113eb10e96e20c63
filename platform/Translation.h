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

namespace platform {

std::string translated(const char* context, const char* text);

// A text with a count in it, written %n. The text given is the English form for that count (the
// caller picks "1 line" or "%n lines"); a translation has the forms its own language needs.
// `disambiguation` tells two uses of one text apart for the translator (or is null), as in
// QCoreApplication::translate.
std::string translated(const char* context, const char* text, const char* disambiguation, int count);

}  // namespace platform
