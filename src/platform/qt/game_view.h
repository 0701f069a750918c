// GameView: the 400 by 300 client area of the game window, the Display of the program.
//
// show() converts the frame's colour indices through the palette into an RGB picture and
// schedules a repaint; painting scales that picture to the widget with nearest-neighbour
// sampling, so on a HiDPI screen every game pixel stays a crisp block.
#pragma once

#include <QImage>
#include <QWidget>
#include <array>

#include "platform/display.h"

namespace tankrusch {

class GameView final : public QWidget, public Display {
  public:
    explicit GameView(QWidget* parent = nullptr);

    void setPalette(const Palette& palette) override;
    bool isActive() const override;
    void show(std::span<const std::uint8_t> indices) override;

    // The picture last shown, in the window's pixel format.
    const QImage& picture() const { return image; }

    // Counts show() calls; the paint bracket repaints at once when it grew.
    int framesShown() const { return shown; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::array<QRgb, 256> colours;  // the palette in the picture's pixel format
    QImage image;
    int shown = 0;
};

}  // namespace tankrusch
