#include "platform/qt/MessageFilter.h"

#include <QString>
#include <QtGlobal>

namespace platform::qt {

namespace {
QtMessageHandler g_previous = nullptr;

void filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message == QLatin1String("This plugin does not support propagateSizeHints()")) return;
    if (g_previous) g_previous(type, context, message);
}
}  // namespace

void installOffscreenMessageFilter() {
    QtMessageHandler previous = qInstallMessageHandler(filter);
    if (previous != filter) g_previous = previous;
}

}  // namespace platform::qt
