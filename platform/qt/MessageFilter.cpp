#include "platform/qt/MessageFilter.h"

#include <QString>
#include <QtGlobal>

namespace platform::qt {

namespace {
QtMessageHandler g_previous = nullptr;

void filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // The offscreen platform's notices of what it cannot do (size hints, raising, opacity, masks).
    if (message.startsWith(QLatin1String("This plugin does not support "))) return;
    if (g_previous) g_previous(type, context, message);
}
}  // namespace

void installOffscreenMessageFilter() {
    QtMessageHandler previous = qInstallMessageHandler(filter);
    if (previous != filter) g_previous = previous;
}

}  // namespace platform::qt
