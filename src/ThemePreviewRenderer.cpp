#include "ThemePreviewRenderer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QTemporaryFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <future>
#include <filesystem>
#include <system_error>

#include "AppContext.h"
#include "MenuBarController.h"
#include "PreferencesStore.h"
#include "PreferencesWindowController.h"
#include "SpaceHeatTracker.h"
#include "SpaceManager.h"
#include "SpaceRowView.h"
#include "platform/Appearance.h"
#include "platform/Defaults.h"
#include "platform/Fonts.h"
#include "platform/Window.h"

namespace zonelet {

namespace {

// Tab file names by tab index.
std::string lowercase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

QImage grab(QWidget& view) {
    // Lays the view out at its own size without showing it.
    view.ensurePolished();
    if (auto* layout = view.layout()) layout->activate();
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return image;
    image.fill(Qt::transparent);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

// zlib's fastest level: the pictures are previews, so encoding speed beats file size (the
// default level costs about three times as long for files a third smaller).
constexpr int kPngQuality = 80;  // Qt maps 80 to compression level 1

// An image whose every pixel is opaque, as one without an alpha channel: the same picture,
// encoded as RGB, a quarter less to filter and compress.
QImage withoutUnusedAlpha(const QImage& image) {
    if (!image.hasAlphaChannel()) return image;
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(row[x]) != 255) return image;
    }
    return argb.convertToFormat(QImage::Format_RGB32);
}

// Writes `bytes` beside `path` and renames the copy over it, so a reader never sees half a
// picture. No sync to disk: a preview lost in a power cut is made again by the next run.
QString writeReplacing(const QByteArray& bytes, const std::string& path) {
    QTemporaryFile file(QString::fromStdString(path) + ".XXXXXX");
    file.setAutoRemove(true);
    if (!file.open()) return file.errorString();
    if (file.write(bytes) != bytes.size() || !file.flush()) return file.errorString();
    // A temporary file is private to its owner; a picture is readable by all, as any new file.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    std::error_code error;
    std::filesystem::rename(file.fileName().toStdString(), path, error);
    if (error) return QString::fromStdString(error.message());
    file.setAutoRemove(false);  // now under its final name
    return {};
}

// Encodes and writes one picture; the reason when it could not be written, nothing when it was
// written, and nothing either when there was no picture or it gave no PNG data (no file then).
struct Written {
    bool attempted = false;
    QString failure;
};

Written encodeAndWrite(const QImage& image, const std::string& path) {
    if (image.isNull()) return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!withoutUnusedAlpha(image).save(&buffer, "PNG", kPngQuality) || png.isEmpty()) return {};
    return {true, writeReplacing(png, path)};
}

// Encodes and writes the pictures on worker threads while the next one is drawn, and reports
// each in the order given: only a file that was written is reported as written; a failed write
// is reported on standard error and makes the run's exit status 1.
class PictureWriter {
public:
    void write(QImage image, std::string path) {
        std::future<Written> result;
        try {
            result = std::async(std::launch::async, [image, path] { return encodeAndWrite(image, path); });
        } catch (const std::system_error&) {  // no thread to be had: write it here
            std::promise<Written> done;
            done.set_value(encodeAndWrite(image, path));
            result = done.get_future();
        }
        pending_.push_back({std::move(path), std::move(result)});
        reportFinished(false);
    }
    // Waits for every write; true when all that were attempted succeeded.
    bool finish() {
        reportFinished(true);
        return !anyFailed_;
    }

private:
    struct Job {
        std::string path;
        std::future<Written> result;
    };
    void reportFinished(bool wait) {
        while (!pending_.empty()) {
            auto& job = pending_.front();
            if (!wait && job.result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
            auto written = job.result.get();
            if (written.attempted && written.failure.isEmpty()) {
                std::printf("wrote %s\n", job.path.c_str());
            } else if (written.attempted) {
                std::fprintf(stderr, "failed to write %s: %s\n", job.path.c_str(),
                             written.failure.toStdString().c_str());
                anyFailed_ = true;
            }
            std::fflush(stdout);
            pending_.pop_front();
        }
    }
    std::deque<Job> pending_;
    bool anyFailed_ = false;
};

bool menuIsDark(const AppTheme& theme) {
    if (theme.isDark) return *theme.isDark;
    return services().appearance->isDark();
}

QFont menuItemFont(const AppTheme& theme) {
    QFont font = theme.usesMonoFont ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                                    : platform::generalSystemFont();
    font.setPixelSize(13);
    font.setWeight(QFont::Normal);
    return font;
}

}  // namespace

QImage ThemePreviewRenderer::renderMenuMock(const AppTheme& theme) {
    bool dark = menuIsDark(theme);
    auto& manager = SpaceManager::shared();
    auto desktops = manager.ordinarySpaces();
    if (desktops.empty()) return {};
    auto& store = PreferencesStore::shared();
    const int n = static_cast<int>(desktops.size());
    const int height = 24 * n + 12 + 64;

    // The canvas is laid out in points with the origin at the bottom left; Qt's y grows down.
    QWidget canvas;
    canvas.setAttribute(Qt::WA_DontShowOnScreen);
    canvas.resize(240, height);
    canvas.setAutoFillBackground(false);
    // The off-screen window's appearance: the rows read their colours from it.
    canvas.setPalette(platform::appearancePalette(*services().appearance, dark));
    auto flip = [height](double y, double h) { return static_cast<int>(height - y - h); };
    QColor background = dark ? QColor::fromRgbF(0.17f, 0.17f, 0.18f) : QColor::fromRgbF(0.95f, 0.95f, 0.95f);

    std::vector<std::unique_ptr<QWidget>> parts;
    double cursor = height - 6;
    auto palette = store.heatPalette();
    bool foreground = store.colorMode() == ColorMode::colorForeground;
    for (auto& space : desktops) {
        auto config = store.colorConfig(space.uuid);
        QColor dot = (foreground ? config.foreground : config.background).color();
        std::optional<QColor> glow;
        double h = SpaceHeatTracker::shared().heat(space.uuid, false);
        if (h > 0.05) {
            QColor rim = MenuBarController::adjustedForeground(palette.rim.color(), dark);
            rim.setAlphaF(static_cast<float>(h));
            glow = rim;
        }
        auto row = std::make_unique<SpaceRowView>(space, manager.displayName(space), dot,
                                                  space.spaceID == manager.activeSpaceID(), glow);
        cursor -= 24;
        row->setParent(&canvas);
        row->setGeometry(0, flip(cursor, 24), 240, 24);
        parts.push_back(std::move(row));
    }
    QColor lineColor = dark ? QColor::fromRgbF(1, 1, 1, 0.15f) : QColor::fromRgbF(0, 0, 0, 0.15f);
    QColor textColor = dark ? Qt::white : Qt::black;
    auto addLine = [&](double y) {
        auto line = std::make_unique<QWidget>(&canvas);
        line->setGeometry(12, flip(y, 1), 216, 1);
        line->setAutoFillBackground(true);
        QPalette p = line->palette();
        p.setColor(QPalette::Window, lineColor);
        line->setPalette(p);
        parts.push_back(std::move(line));
    };
    auto addLabel = [&](const char* text, double y) {
        auto label = std::make_unique<QLabel>(QString::fromUtf8(text), &canvas);
        label->setGeometry(14, flip(y, 18), 200, 18);
        label->setFont(menuItemFont(theme));
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, textColor);
        label->setPalette(p);
        parts.push_back(std::move(label));
    };
    addLine(cursor - 7);
    addLabel("Preferences…", cursor - 32);
    addLine(cursor - 39);
    addLabel("Quit Zonelet", cursor - 64);

    QImage image(240, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(background);
        painter.drawRoundedRect(QRectF(0, 0, 240, height), 8, 8);
    }
    canvas.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

std::optional<int> ThemePreviewRenderer::runIfRequested(const std::vector<std::string>& arguments) {
    auto it = std::find(arguments.begin(), arguments.end(), argument);
    if (it == arguments.end() || std::next(it) == arguments.end()) return std::nullopt;
    const std::string directory = *std::next(it);
    QDir().mkpath(QString::fromStdString(directory));  // a failure shows up as failed writes

    auto& store = PreferencesStore::shared();
    const std::string remembered = store.text(settings::themeName);
    SpaceManager::shared().reload();

    // The theme passes through every name and back: the settings file sees only where it ends.
    platform::Defaults::WriteHold hold(*services().defaults);
    PictureWriter writer;
    auto& prefs = PreferencesWindowController::shared();
    prefs.buildsSelectedTabOnly = true;  // a picture shows one tab
    for (auto& theme : AppTheme::all()) {
        store.setThemeName(theme.name);
        // The default theme shows every tab, the others their first.
        const std::size_t tabs = theme.name == settings::themeName.textDefault ? preferencesTabCount : 1;
        for (std::size_t tab = 0; tab < tabs; ++tab) {
            auto* window = prefs.window();
            if (!window) continue;
            prefs.selectedTabIndex = tabIndex(preferencesTabs[tab].tab);
            // Laid out as the window's content but painted only into the picture: with updates
            // off, showing it paints nothing.
            auto* built = prefs.buildContent();
            built->setUpdatesEnabled(false);
            prefs.setContent(built);
            auto* content = prefs.contentView();
            if (!content) continue;
            content->setUpdatesEnabled(true);
            writer.write(grab(*content),
                         directory + "/prefs-" + lowercase(theme.name) + "-" +
                             std::string(preferencesTabs[tab].pictureName) + ".png");
        }
        writer.write(renderMenuMock(theme), directory + "/menu-" + lowercase(theme.name) + ".png");
    }
    prefs.buildsSelectedTabOnly = false;
    bool allWritten = writer.finish();
    store.setThemeName(remembered);
    return allWritten ? 0 : 1;
}

}  // namespace zonelet
