// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Translation.h"

#include <QCoreApplication>

namespace platform {

std::string translated(const char* context, const char* text) {
    return QCoreApplication::translate(context, text).toStdString();
}

std::string translated(const char* context, const char* text, const char* disambiguation, int count) {
    return QCoreApplication::translate(context, text, disambiguation, count).toStdString();
}

}  // namespace platform
