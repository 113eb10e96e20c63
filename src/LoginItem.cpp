#include "LoginItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>
#include <cstdlib>

#include "platform/XdgDirectories.h"

namespace zonelet {

namespace {
QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

LoginItem LoginItem::standard() {
    auto program = QCoreApplication::instance() ? QCoreApplication::applicationFilePath().toStdString()
                                                : std::string("zonelet");
    return {standardPath(), program};
}

std::string LoginItem::standardPath() {
    auto base = platform::xdg::configHome();
    return base ? (*base / "autostart" / "zonelet.desktop").string() : std::string();
}

LoginItem::LoginItem(std::string path, std::string program) : path_(std::move(path)), program_(std::move(program)) {}

bool LoginItem::isEnabled() const { return QFileInfo(fromUtf8(path_)).isFile(); }

std::optional<std::string> LoginItem::setEnabled(bool enabled) const {
    auto path = fromUtf8(path_);
    if (!enabled) {
        QFileInfo info(path);
        if (!info.exists() && !info.isSymLink()) return std::nullopt;
        QFile file(path);
        if (!file.remove()) return "could not remove " + path_ + ": " + file.errorString().toStdString();
        return std::nullopt;
    }
    if (path_.empty()) return std::string("no home directory to keep the autostart entry in");
    auto directory = QFileInfo(path).absolutePath();
    if (platform::xdg::createPrivateDirectories(directory.toStdString()))
        return "could not create " + directory.toStdString();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return "could not write " + path_ + ": " + file.errorString().toStdString();
    auto text = entryText();
    file.write(text.data(), static_cast<qint64>(text.size()));
    if (!file.commit()) return "could not write " + path_ + ": " + file.errorString().toStdString();
    return std::nullopt;
}

std::string LoginItem::entryText() const {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Zonelet\n"
           "Comment=See and name your virtual desktops\n"
           "Exec=" + execArgument(program_) + "\n"
           "Icon=zonelet\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

std::string LoginItem::execArgument(std::string_view program) {
    // In an Exec line '%' starts a field code; inside double quotes '"', '`', '$' and '\' need
    // a backslash; and the value's own escape rule doubles every backslash once more.
    constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string quoted;
    bool needsQuotes = false;
    for (char c : program) {
        if (reserved.find(c) != std::string_view::npos) needsQuotes = true;
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    if (!needsQuotes) return quoted;
    std::string escaped;
    for (char c : quoted) {
        if (c == '\\') escaped += '\\';
        escaped += c;
    }
    return "\"" + escaped + "\"";
}

int runAutostartCommand(const LoginItem& item, bool enabled) {
    if (auto error = item.setEnabled(enabled)) {
        std::fprintf(stderr, "zonelet: %s\n", error->c_str());
        return 1;
    }
    std::printf("%s %s\n", enabled ? "wrote" : "removed", item.path().c_str());
    return 0;
}

}  // namespace zonelet
