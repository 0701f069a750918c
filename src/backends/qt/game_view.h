// SPDX-License-Identifier: GPL-3.0-or-later
// GameView: the 400 by 300 client area of the game window, the Display of the program.
//
// showFrame() keeps the frame in a FramePicture at the view's device pixel ratio, so that on a
// HiDPI screen every game pixel is a crisp block that needs no scaling, and notes what changed;
// repaintChanged() brings just that part onto the screen. Where it can, it converts the
// indices straight into the window's own buffer and flushes that area, which spares a copy of
// the picture and Qt's round of paint events; elsewhere (and for every exposure by the window
// system) paintEvent() paints from a picture of its own. A frame equal to the last one is
// neither converted nor painted again.
#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>

#include "backends/qt/frame_picture.h"
#include "platform/display.h"

namespace tankrusch {

class GameView final : public QWidget, public Display {
  public:
    explicit GameView(QWidget* parent = nullptr);

    void usePalette(const Palette& palette) override;
    // False while the window is not the active one or is minimised: nothing to show then.
    bool isActive() const override;
    using Display::showFrame;
    void showFrame(std::span<const std::uint8_t> indices, const FrameChanges& changes) override;

    // Brings what the frames shown since the last call changed onto the screen, at once;
    // nothing if none did.
    void repaintChanged();

    // What the next repaintChanged() paints, in view coordinates.
    const QRegion& changedArea() const { return changed; }
    // Whether the last repaintChanged() that painted wrote into the window's buffer itself.
    bool paintedIntoWindowBuffer() const { return direct; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // Device pixels per game pixel: the device pixel ratio when it is a whole number; at any
    // other ratio the picture stays 1:1 and the painter scales it.
    int deviceScale() const;
    // Converts the area into the window's buffer and flushes it; false, with nothing done,
    // where that buffer is not a 32-bit picture at our scale.
    bool paintIntoWindowBuffer(const QRegion& area);

    FramePicture frame;
    QImage picture;  // for paintEvent(): the frame at our scale, converted where asked
    QRegion changed;
    bool direct = false;
};

}  // namespace tankrusch
