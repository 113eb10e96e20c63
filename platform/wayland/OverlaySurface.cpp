// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/OverlaySurface.h"

#include <QPainter>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/wayland/LayerShell.h"

namespace platform::wayland {

namespace {

// The entries stand in the protocol's event order, configure then closed. The size offered with
// configure is ignored, so the surface keeps the one place() asked for.
const layershell::SurfaceListener layerListener = {
    [](void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t, std::uint32_t) {
        static_cast<OverlaySurface*>(data)->configured(serial);
    },
    [](void* data, zwlr_layer_surface_v1*) { static_cast<OverlaySurface*>(data)->closed(); },
};

// A buffer in shared memory that frees itself once the compositor has released it.
struct ShmBuffer {
    wl_buffer* buffer = nullptr;
    void* memory = nullptr;
    // Kept because munmap needs the length of the mapping as well as its address.
    std::size_t size = 0;
};

// The release event ends the buffer's life: proxy, mapping and record go together. A released
// buffer is not drawn into again; each commit brings a new one.
const wl_buffer_listener bufferListener = {[](void* data, wl_buffer* buffer) {
    auto* b = static_cast<ShmBuffer*>(data);
    wl_buffer_destroy(buffer);
    munmap(b->memory, b->size);
    delete b;
}};

// A wl_buffer holding the image; null when shared memory could not be had.
wl_buffer* bufferFor(wl_shm* shm, const QImage& image) {
    // Four bytes a pixel and no padding: a 100 by 50 image has a stride of 400 and takes 20000
    // bytes.
    auto stride = image.width() * 4;
    auto size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(image.height());
    if (size == 0) return nullptr;
    int fd = memfd_create("zonelet-surface", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    // A new memfd is empty. Without this the mapping would have no pages behind it, and the first
    // write would raise SIGBUS.
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        close(fd);
        return nullptr;
    }
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    // wl_shm's ARGB8888 is premultiplied 32-bit words: Qt's ARGB32_Premultiplied on this host.
    QImage target(static_cast<uchar*>(memory), image.width(), image.height(), stride,
                  QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    {
        // The inner block ends the painter, so that its drawing is finished before the memory goes
        // to the compositor.
        QPainter p(&target);
        // Source copies the image's alpha along with its colours instead of blending it over what
        // is there.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, image);
    }
    auto* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size));
    auto* buffer = wl_shm_pool_create_buffer(pool, 0, image.width(), image.height(), stride, WL_SHM_FORMAT_ARGB8888);
    // The pool and the descriptor can go at once: the wl_buffer keeps the pool's memory alive,
    // libwayland sends its own duplicate of the descriptor, and the mapping outlasts close().
    wl_shm_pool_destroy(pool);
    close(fd);
    // From here the listener owns the record and the mapping, and frees both on release.
    wl_buffer_add_listener(buffer, &bufferListener, new ShmBuffer{buffer, memory, size});
    return buffer;
}

}  // namespace

OverlaySurface::OverlaySurface(WaylandConnection& connection, const Output& output, QRect rect, Input input,
                               const std::string& nameSpace)
    : connection_(connection), output_(output.output), rect_(rect) {
    surface_ = wl_compositor_create_surface(connection_.compositor());
    if (input == Input::none) {
        // An empty region: the pointer never lands on this surface.
        auto* empty = wl_compositor_create_region(connection_.compositor());
        // The compositor copies the region, so it may be destroyed right after. With Input::takes
        // none is set, and the default region covers the whole surface.
        wl_surface_set_input_region(surface_, empty);
        wl_region_destroy(empty);
    }
    layer_ = layershell::getLayerSurface(connection_.layerShell(), surface_, output.output, layershell::overlay,
                                         nameSpace.c_str());
    layershell::addListener(layer_, &layerListener, this);
    layershell::setExclusiveZone(layer_, -1);  // over panels too, moving nothing
    layershell::setKeyboardInteractivity(layer_, 0);
    // Comes last: configured_ is still false, so place() makes the initial commit, which must
    // carry the layer state set above.
    place(rect);
}

OverlaySurface::~OverlaySurface() {
    // The layer role object goes before the wl_surface it was made for.
    layershell::destroy(layer_);
    wl_surface_destroy(surface_);
    connection_.flush();
}

// The top-left anchor turns the margins into a position: a rectangle at (10, 20) gets a top margin
// of 20 and a left one of 10. Once the surface is configured nothing is committed here, and the
// new state takes effect with the next commit, such as the one draw() leads to.
void OverlaySurface::place(QRect rect) {
    rect_ = rect;
    layershell::setAnchor(layer_, layershell::anchorTop | layershell::anchorLeft);
    layershell::setMargin(layer_, rect.y(), 0, 0, rect.x());
    // At least one pixel: the layer shell reads a size of 0 as leaving it to the compositor, which
    // it allows only between opposite anchors.
    layershell::setSize(layer_, static_cast<std::uint32_t>(std::max(rect.width(), 1)),
                        static_cast<std::uint32_t>(std::max(rect.height(), 1)));
    if (!configured_) {
        // The first commit carries no buffer: the compositor answers with configure.
        wl_surface_commit(surface_);
        connection_.flush();
    }
}

void OverlaySurface::configured(std::uint32_t serial) {
    layershell::ackConfigure(layer_, serial);
    configured_ = true;
    // Read before commitPending(), which clears the flag.
    bool drawing = hasPending_;
    commitPending();
    // The acknowledgement takes effect with a commit.
    if (!drawing) {
        wl_surface_commit(surface_);
        connection_.flush();
    }
}

// Just the latest image is kept: of several drawn before the first configure, the last one is
// shown.
void OverlaySurface::draw(const QImage& image, double opacity) {
    pending_ = image;
    pendingOpacity_ = opacity;
    hasPending_ = true;
    if (configured_) commitPending();
}

void OverlaySurface::commitPending() {
    if (!hasPending_ || closed_) return;
    hasPending_ = false;
    QImage frame = pending_;
    if (pendingOpacity_ < 1) {
        // Wayland has no window opacity: the picture carries it.
        QImage faded(frame.size(), QImage::Format_ARGB32_Premultiplied);
        faded.fill(Qt::transparent);
        QPainter p(&faded);
        // An opacity below 0 counts as 0. At 0.5 an opaque white pixel ends up with about 128 in
        // each premultiplied channel, alpha included.
        p.setOpacity(std::clamp(pendingOpacity_, 0.0, 1.0));
        p.drawImage(0, 0, frame);
        p.end();
        frame = faded;
    }
    auto* buffer = bufferFor(connection_.shm(), frame);
    if (!buffer) return;
    wl_surface_attach(surface_, buffer, 0, 0);
    // The buffer is new each time, so the whole frame counts as changed.
    wl_surface_damage(surface_, 0, 0, frame.width(), frame.height());
    wl_surface_commit(surface_);
    ++framesSent_;
    connection_.flush();
}

}  // namespace platform::wayland
