// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/qt/game_view.h"

#include <QBackingStore>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <cmath>

namespace tankrusch {

GameView::GameView(QWidget* parent) : QWidget(parent) {
    setFixedSize(displayWidth, displayHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void GameView::usePalette(const Palette& palette) {
    frame.setPalette(palette);
}

bool GameView::isActive() const {
    const QWidget* top = window();
    // The state flag first: while minimised, the activation (a walk through the application's
    // windows and the style's hints) is not asked at all.
    return !top->isMinimized() && top->isActiveWindow();
}

void GameView::showFrame(std::span<const std::uint8_t> indices, const FrameChanges& changes) {
    frame.setScale(deviceScale());
    changed += frame.update(indices, changes);
}

void GameView::repaintChanged() {
    if (changed.isEmpty()) return;
    const QRegion area = changed;
    changed = QRegion();
    direct = paintIntoWindowBuffer(area);
    if (!direct) repaint(area);
}

bool GameView::paintIntoWindowBuffer(const QRegion& area) {
    QWidget* top = window();
    QWindow* handle = top->windowHandle();
    QBackingStore* store = top->backingStore();
    if (!store || !handle || !handle->isExposed() || !isVisible()) return false;
    // Within the window: the view sits below the menu bar.
    const QPoint offset = mapTo(top, QPoint(0, 0));
    const QRegion inWindow = area.translated(offset);
    store->beginPaint(inWindow);
    QPaintDevice* device = store->paintDevice();
    const int s = frame.scale();
    QImage* buffer =
        device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
    const bool fits = buffer && FramePicture::canPaintInto(buffer->format()) &&
                      buffer->devicePixelRatio() == qreal(s);
    if (fits) frame.paint(*buffer, offset * s, area);
    store->endPaint();
    if (!fits) return false;
    store->flush(inWindow, handle);
    return true;
}

int GameView::deviceScale() const {
    // The ratio QWidget reports is its window's, but it gets there through the screen and its
    // metrics, every frame: asking the window is the same answer for half the work.
    const QWindow* handle = window()->windowHandle();
    const qreal ratio = handle ? handle->devicePixelRatio() : devicePixelRatioF();
    const long whole = std::lround(ratio);
    return whole >= 1 && std::abs(ratio - qreal(whole)) < 1e-6 ? int(whole) : 1;
}

void GameView::paintEvent(QPaintEvent* event) {
    const int s = frame.scale();
    if (picture.width() != displayWidth * s) {
        picture = QImage(displayWidth * s, displayHeight * s, QImage::Format_RGB32);
        picture.setDevicePixelRatio(s);
    }
    frame.paint(picture, QPoint(0, 0), event->region());
    QPainter painter(this);
    // No smoothing: where the painter has to scale, game pixels keep hard edges.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The picture is already at device resolution: painting in device pixels makes each area
    // a plain copy, where the painter would otherwise run its scaling loop at ratio 1 to 1.
    if (s > 1) painter.scale(1.0 / s, 1.0 / s);
    for (const QRect& r : event->region()) {
        const QRect device(r.x() * s, r.y() * s, r.width() * s, r.height() * s);
        painter.drawImage(device, picture, device);
    }
}

}  // namespace tankrusch
