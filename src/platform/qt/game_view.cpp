#include "platform/qt/game_view.h"

#include <QPainter>

namespace tankrusch {

GameView::GameView(QWidget* parent)
    : QWidget(parent), image(displayWidth, displayHeight, QImage::Format_RGB32) {
    setFixedSize(displayWidth, displayHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    image.fill(Qt::black);
    colours.fill(qRgb(0, 0, 0));
}

void GameView::setPalette(const Palette& palette) {
    for (std::size_t i = 0; i < palette.size(); ++i)
        colours[i] = qRgb(palette[i].red, palette[i].green, palette[i].blue);
}

bool GameView::isActive() const {
    return window()->isActiveWindow();
}

void GameView::show(std::span<const std::uint8_t> indices) {
    if (indices.size() < static_cast<std::size_t>(displayWidth * displayHeight)) return;
    const std::uint8_t* source = indices.data();
    for (int y = 0; y < displayHeight; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < displayWidth; ++x) row[x] = colours[*source++];
    }
    ++shown;
    update();
}

void GameView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // No smoothing: scaling for the device pixel ratio keeps hard pixel edges.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rect(), image);
}

}  // namespace tankrusch
