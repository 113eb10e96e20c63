/*
 * Reads and writes plain text on Qt's clipboard, doing nothing, or returning no value, while no
 * GUI application object exists.
 */
#include "platform/qt/QtPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace platform::qt {

namespace {
// The cast also gives null when there is no application or only a QCoreApplication, so callers
// must test the result.
QClipboard* clipboard() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr; }
}  // namespace

void QtPasteboard::clearContents() {
    if (auto* c = clipboard()) c->clear();
}

void QtPasteboard::setString(std::string_view text) {
    if (auto* c = clipboard()) c->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

std::optional<std::string> QtPasteboard::string() const {
    auto* c = clipboard();
    if (!c) return std::nullopt;
    auto* mime = c->mimeData();
    if (!mime || !mime->hasText()) return std::nullopt;
    return mime->text().toStdString();
}

}  // namespace platform::qt
