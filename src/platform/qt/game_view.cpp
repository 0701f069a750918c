// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/game_view.h"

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

void GameView::showFrame(std::span<const std::uint8_t> indices, const FrameChanges&) {
    frame.setScale(deviceScale());
    changed += frame.update(indices);
}

void GameView::repaintChanged() {
    if (changed.isEmpty()) return;
    const QRegion area = changed;
    changed = QRegion();
    repaint(area);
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
    QPainter painter(this);
    // No smoothing: where the painter has to scale, game pixels keep hard edges.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QImage& image = frame.image();
    const int s = frame.scale();
    // The picture is already at device resolution: painting in device pixels makes each area
    // a plain copy, where the painter would otherwise run its scaling loop at ratio 1 to 1.
    if (s > 1) painter.scale(1.0 / s, 1.0 / s);
    // The picture always holds the whole frame: any area asked for (ours, or an exposure by
    // the window system) is copied straight from it.
    for (const QRect& r : event->region()) {
        const QRect device(r.x() * s, r.y() * s, r.width() * s, r.height() * s);
        painter.drawImage(device, image, device);
    }
}

}  // namespace tankrusch
