#include "LoginItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/XdgDirectories.h"
#include "platform/Translation.h"

namespace zonelet {

namespace {
QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

// The keys by which a desktop's own startup settings switch an entry off without removing it.
struct SwitchKey {
    std::string_view key;
    std::string_view offValue;
    std::string_view onValue;
};
constexpr SwitchKey switchKeys[] = {{"Hidden", "true", "false"}, {"X-GNOME-Autostart-enabled", "false", "true"}};

// The entry's lines, without their line ends.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

bool isGroupHeader(std::string_view line) { return line.starts_with('['); }

// The key of a "Key=Value" line (blanks around '=' allowed), or empty.
std::string_view keyOf(std::string_view line) {
    auto equals = line.find('=');
    if (equals == std::string_view::npos) return {};
    auto key = line.substr(0, equals);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.remove_suffix(1);
    return key;
}

std::string_view valueOf(std::string_view line) {
    auto value = line.substr(line.find('=') + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) value.remove_suffix(1);
    return value;
}

// Whether the [Desktop Entry] group of `text` switches the entry off.
bool switchedOff(const std::string& text) {
    bool inEntry = false;
    for (auto& line : lines(text)) {
        if (isGroupHeader(line)) {
            inEntry = line.starts_with("[Desktop Entry]");
            continue;
        }
        if (!inEntry) continue;
        for (auto& sw : switchKeys)
            if (keyOf(line) == sw.key && valueOf(line) == sw.offValue) return true;
    }
    return false;
}

// `text` with its switches turned on, every other line (the user's, the desktop's) kept.
std::string switchedOn(const std::string& text) {
    std::string out;
    bool inEntry = false;
    for (auto& line : lines(text)) {
        if (isGroupHeader(line)) inEntry = line.starts_with("[Desktop Entry]");
        bool replaced = false;
        if (inEntry)
            for (auto& sw : switchKeys)
                if (keyOf(line) == sw.key) {
                    out += std::string(sw.key) + "=" + std::string(sw.onValue) + "\n";
                    replaced = true;
                }
        if (!replaced) out += line + "\n";
    }
    return out;
}

std::optional<std::string> readEntry(const QString& path) {
    QFileInfo info(path);
    if (!info.isFile()) return std::nullopt;
    QFile file(path);
    // An autostart entry is a few hundred bytes; anything past this is not one of ours to edit.
    constexpr qint64 limit = 64 * 1024;
    if (info.size() > limit || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll().toStdString();
}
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

bool LoginItem::isEnabled() const {
    if (!QFileInfo(fromUtf8(path_)).isFile()) return false;
    auto text = readEntry(fromUtf8(path_));
    return !text || !switchedOff(*text);
}

namespace {

constexpr const char* kCouldNotWrite = QT_TRANSLATE_NOOP("Login", "could not write %1: %2");

// What went wrong, in the user's language, with the file (and the system's reason) filled in.
std::string failure(const char* text, const QString& path) {
    return QCoreApplication::translate("Login", text).arg(path).toStdString();
}
std::string failure(const char* text, const QString& path, const QString& reason) {
    return QCoreApplication::translate("Login", text).arg(path, reason).toStdString();
}

}  // namespace

std::optional<std::string> LoginItem::setEnabled(bool enabled) const {
    auto path = fromUtf8(path_);
    if (!enabled) {
        QFileInfo info(path);
        if (!info.exists() && !info.isSymLink()) return std::nullopt;
        QFile file(path);
        if (!file.remove()) return failure(QT_TRANSLATE_NOOP("Login", "could not remove %1: %2"), path, file.errorString());
        return std::nullopt;
    }
    if (path_.empty()) return platform::translated("Login", "no home directory to keep the autostart entry in");
    auto directory = QFileInfo(path).absolutePath();
    if (platform::xdg::createPrivateDirectories(directory.toStdString()))
        return failure(QT_TRANSLATE_NOOP("Login", "could not create %1"), directory);
    // An entry switched off by the desktop's startup settings is switched on again, as it is.
    auto existing = readEntry(path);
    if (existing && !switchedOff(*existing)) return std::nullopt;
    auto text = existing ? switchedOn(*existing) : entryText();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return failure(kCouldNotWrite, path, file.errorString());
    file.write(text.data(), static_cast<qint64>(text.size()));
    if (!file.commit()) return failure(kCouldNotWrite, path, file.errorString());
    return std::nullopt;
}

std::string LoginItem::entryText() const {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Zonelet\n"
           // The desktop's startup settings list the entry by these, in the user's language.
           "Comment=See and name your virtual desktops\n"
           "Comment[de]=Virtuelle Arbeitsfl\u00e4chen sehen und benennen\n"
           "Exec=" + execArgument(program_) + "\n"
           // Once the program is removed, the desktop skips the entry rather than failing at login.
           "TryExec=" + stringValue(program_) + "\n"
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

std::string LoginItem::stringValue(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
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
