#include "platform/qt/LogFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <utility>

#include "platform/LogReader.h"
#include "platform/XdgDirectories.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::qt {

namespace {

QString fromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// "<time> <process>: <message>", the message's further lines behind a tab each.
QByteArray formatLine(const QDateTime& time, std::string_view process, std::string_view message) {
    QByteArray line = time.toUTC().toString(Qt::ISODateWithMs).toUtf8();
    line += ' ';
    line += QByteArray(process.data(), static_cast<qsizetype>(process.size()));
    line += ": ";
    for (char c : message) {
        if (c == '\r') continue;
        line += c;
        if (c == '\n') line += '\t';
    }
    line += '\n';
    return line;
}

std::optional<LogFile::Line> parseLine(const QByteArray& line) {
    auto blank = line.indexOf(' ');
    auto colon = line.indexOf(": ", blank + 1);
    if (blank <= 0 || colon < 0) return std::nullopt;
    auto time = QDateTime::fromString(QString::fromLatin1(line.left(blank)), Qt::ISODateWithMs);
    if (!time.isValid()) return std::nullopt;
    return LogFile::Line{time.toUTC(), line.mid(blank + 1, colon - blank - 1).toStdString(),
                         line.mid(colon + 2).toStdString()};
}

// The file's contents, read only when it is a regular file no larger than `limit`.
QByteArray readRegular(const QString& path, qint64 limit) {
    QFileInfo info(path);
    if (!info.exists() || !info.isFile() || info.isSymLink() || info.size() > limit) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.read(limit);
}

class FinishedChild : public ChildProcess {
public:
    explicit FinishedChild(std::string output) : output_(std::move(output)) {}
    std::string readToEnd() override { return std::exchange(output_, {}); }
    Termination waitUntilExit() override { return {}; }

private:
    std::string output_;
};
}  // namespace

std::string LogFile::standardPath() {
    auto base = xdg::stateHome();
    return base ? (*base / "zonelet" / "zonelet.log").string() : std::string();
}

LogFile::LogFile(std::string path, std::int64_t maxBytes) : path_(std::move(path)), maxBytes_(maxBytes) {}

bool LogFile::append(const QDateTime& time, std::string_view process, std::string_view message) {
    std::lock_guard lock(mutex_);
    lastAppendSucceeded_ = false;
    if (path_.empty()) return false;
    std::filesystem::path path(path_);
    if (xdg::createPrivateDirectories(path.parent_path())) return false;
    // The user's alone, as the settings are; a link in its place is not followed.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    // A file an earlier version left readable to others is closed to them.
    if (info.st_mode & 077) ::fchmod(fd, info.st_mode & 0700);
    auto line = formatLine(time, process, message);
    bool written = true;
    qsizetype done = 0;
    while (done < line.size()) {
        auto n = ::write(fd, line.constData() + done, static_cast<std::size_t>(line.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            written = false;
            break;
        }
        done += n;
    }
    auto size = ::lseek(fd, 0, SEEK_END);
    // A line cut short would run into the next one: its part goes, unless another writer has
    // added to the file since.
    if (!written && done > 0 && size == info.st_size + done && ::ftruncate(fd, info.st_size) == 0)
        size = info.st_size;
    ::close(fd);
    if (size > maxBytes_) dropOlderHalf();
    lastAppendSucceeded_ = written;
    return written;
}

void LogFile::dropOlderHalf() {
    auto path = fromUtf8(path_);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    QByteArray contents = file.readAll();
    file.close();
    // Cut at the first line start after the middle; a continued message keeps its lines.
    qsizetype cut = contents.size() / 2;
    for (;;) {
        cut = contents.indexOf('\n', cut);
        if (cut < 0 || cut + 1 >= contents.size()) {
            cut = contents.size();
            break;
        }
        ++cut;
        if (contents[cut] != '\t') break;
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return;
    out.write(contents.mid(cut));
    out.commit();
}

std::vector<LogFile::Line> LogFile::linesSince(const QDateTime& since) const {
    std::lock_guard lock(mutex_);
    // A file written by this class stays below twice its bound; a larger one is not ours.
    QByteArray contents = readRegular(fromUtf8(path_), 2 * maxBytes_ + 4096);
    std::vector<Line> lines;
    bool keeping = false;  // whether the last line that parsed was kept, for its continuations
    for (const auto& raw : contents.split('\n')) {
        if (raw.startsWith('\t')) {
            if (keeping) lines.back().message += "\n" + raw.mid(1).toStdString();
            continue;
        }
        auto line = parseLine(raw);
        keeping = line && line->time >= since;
        if (keeping) lines.push_back(std::move(*line));
    }
    return lines;
}

LogFileReader::LogFileReader(const LogFile& file, std::string process, ProcessLauncher& fallback)
    : file_(file), process_(std::move(process)), fallback_(fallback) {}

ProcessLauncher::Started LogFileReader::start(const std::string& executable, const std::vector<std::string>& arguments) {
    const std::vector<std::string> query{"show",   "--predicate", "process == \"" + process_ + "\"",
                                         "--last", "10m",         "--style",
                                         "compact"};
    if (executable != logreader::kToolPath || arguments != query || !file_.lastAppendSucceeded())
        return fallback_.start(executable, arguments);
    return {std::make_unique<FinishedChild>(show(QDateTime::currentDateTimeUtc())), {}};
}

std::string LogFileReader::show(const QDateTime& now) const {
    // The reader's own line format, stamped with the local time of day of each line.
    auto timeOfDay = [](double msecsSinceEpoch) {
        return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(msecsSinceEpoch)).toString("HH:mm:ss.zzz").toStdString();
    };
    std::string out;
    for (auto& line : file_.linesSince(now.addSecs(static_cast<qint64>(-logreader::kLastSeconds)))) {
        if (line.process != process_) continue;
        SystemLog::Entry entry{static_cast<double>(line.time.toMSecsSinceEpoch()), line.process, line.message};
        out += logreader::compactLine(entry, timeOfDay) + "\n";
    }
    return out;
}

}  // namespace platform::qt
