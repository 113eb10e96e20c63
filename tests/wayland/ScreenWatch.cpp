// SPDX-License-Identifier: GPL-3.0-or-later
// Watches one rectangle of an X screen for the end-to-end checks: it reads the rectangle once,
// prints "READY", then reads it again every few milliseconds until a pixel differs from what it
// was and from every colour given with --besides, and prints "CHANGED ms x,y r,g,b" (the wall
// clock in milliseconds since the epoch, as `date +%s%3N` gives it, when the change was seen;
// the pixel's screen position and colour). A screenshot tool starts a process and
// reads the whole screen for every look, which on a busy machine takes longer than a label stays.
// Exits 1 with "UNCHANGED" when nothing changed within the time given. With --save, the whole
// screen goes into FILE (binary PPM) MS milliseconds after the change was seen (default 0).
//   zonelet_screen_watch X Y WIDTH HEIGHT [--besides R,G,B]... [--seconds N] [--save FILE [MS]]
// The screen is the one DISPLAY names.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

bool parseInt(const char* text, int& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end || v < 0 || v > 65535) return false;
    out = static_cast<int>(v);
    return true;
}

bool parseRgb(const char* text, Rgb& out) {
    return std::sscanf(text, "%d,%d,%d", &out.r, &out.g, &out.b) == 3;
}

struct Grab {
    std::vector<Rgb> pixels;
    bool ok = false;
};

// The rectangle as 24- or 32-bit ZPixmap pixels, the only depths the checks' servers use.
Grab grab(xcb_connection_t* c, xcb_window_t root, int x, int y, int w, int h) {
    Grab out;
    auto cookie = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<std::int16_t>(x),
                                static_cast<std::int16_t>(y), static_cast<std::uint16_t>(w),
                                static_cast<std::uint16_t>(h), ~0u);
    xcb_get_image_reply_t* reply = xcb_get_image_reply(c, cookie, nullptr);
    if (!reply) return out;
    const std::uint8_t* data = xcb_get_image_data(reply);
    int length = xcb_get_image_data_length(reply);
    if (length >= w * h * 4) {
        out.pixels.reserve(static_cast<std::size_t>(w) * h);
        for (int i = 0; i < w * h; ++i) {
            std::uint32_t p;
            std::memcpy(&p, data + 4 * i, 4);
            out.pixels.push_back({static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff),
                                  static_cast<int>(p & 0xff)});
        }
        out.ok = true;
    }
    std::free(reply);
    return out;
}

// The whole screen as a binary PPM; false when it could not be read or written.
bool save(xcb_connection_t* c, const xcb_screen_t& screen, const std::string& path) {
    int w = screen.width_in_pixels, h = screen.height_in_pixels;
    Grab all = grab(c, screen.root, 0, 0, w, h);
    if (!all.ok) return false;
    std::string bytes = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    bytes.reserve(bytes.size() + all.pixels.size() * 3);
    for (auto& p : all.pixels) {
        bytes.push_back(static_cast<char>(p.r));
        bytes.push_back(static_cast<char>(p.g));
        bytes.push_back(static_cast<char>(p.b));
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int usage() {
    std::fprintf(stderr,
                 "usage: zonelet_screen_watch X Y WIDTH HEIGHT [--besides R,G,B]... [--seconds N] [--save FILE [MS]]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) return usage();
    int x, y, w, h;
    if (!parseInt(argv[1], x) || !parseInt(argv[2], y) || !parseInt(argv[3], w) || !parseInt(argv[4], h) || w == 0 ||
        h == 0)
        return usage();
    std::vector<Rgb> besides;
    int seconds = 10;
    std::string savePath;
    int saveAfter = 0;
    for (int i = 5; i < argc; ++i) {
        std::string a = argv[i];
        Rgb colour;
        if (a == "--besides" && i + 1 < argc && parseRgb(argv[i + 1], colour)) {
            besides.push_back(colour);
            ++i;
        } else if (a == "--seconds" && i + 1 < argc && parseInt(argv[i + 1], seconds)) {
            ++i;
        } else if (a == "--save" && i + 1 < argc) {
            savePath = argv[++i];
            if (i + 1 < argc && parseInt(argv[i + 1], saveAfter)) ++i;
        } else {
            return usage();
        }
    }
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "zonelet_screen_watch: cannot open the display\n");
        return 2;
    }
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    const xcb_screen_t& screen = *it.data;
    xcb_window_t root = screen.root;
    Grab before = grab(c, root, x, y, w, h);
    if (!before.ok) {
        std::fprintf(stderr, "zonelet_screen_watch: cannot read %dx%d+%d+%d\n", w, h, x, y);
        return 2;
    }
    std::printf("READY\n");
    std::fflush(stdout);
    using clock = std::chrono::steady_clock;
    auto deadline = clock::now() + std::chrono::seconds(seconds);
    while (clock::now() < deadline) {
        Grab now = grab(c, root, x, y, w, h);
        if (!now.ok) break;
        for (std::size_t i = 0; i < now.pixels.size(); ++i) {
            const Rgb& p = now.pixels[i];
            if (p == before.pixels[i]) continue;
            bool known = false;
            for (auto& b : besides) known = known || p == b;
            if (known) continue;
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
            int px = x + static_cast<int>(i) % w, py = y + static_cast<int>(i) / w;
            std::printf("CHANGED %lld %d,%d %d,%d,%d\n", static_cast<long long>(ms), px, py, p.r, p.g, p.b);
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::milliseconds(savePath.empty() ? 0 : saveAfter));
            if (!savePath.empty() && !save(c, screen, savePath))
                std::fprintf(stderr, "zonelet_screen_watch: cannot save the screen to %s\n", savePath.c_str());
            xcb_disconnect(c);
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::printf("UNCHANGED\n");
    xcb_disconnect(c);
    return 1;
}
