// SPDX-License-Identifier: GPL-3.0-or-later
// GameView: the 400 by 300 client area of the game window, the Display of the program.
//
// showFrame() brings the frame into a FramePicture kept at the view's device pixel ratio, so
// that on a HiDPI screen every game pixel is a crisp block that needs no scaling when painted,
// and notes what changed; repaintChanged() paints just that part of the view. A frame equal to
// the last one is neither converted nor painted again.
#pragma once

#include <QRegion>
#include <QWidget>

#include "platform/display.h"
#include "platform/qt/frame_picture.h"

namespace tankrusch {

class GameView final : public QWidget, public Display {
  public:
    explicit GameView(QWidget* parent = nullptr);

    void usePalette(const Palette& palette) override;
    // False while the window is not the active one or is minimised: nothing to show then.
    bool isActive() const override;
    using Display::showFrame;
    void showFrame(std::span<const std::uint8_t> indices, const FrameChanges& changes) override;

    // Paints, at once, what the frames shown since the last call changed; nothing if none did.
    void repaintChanged();

    // The picture last shown, in the window's pixel format, at the view's device pixel ratio.
    const QImage& picture() const { return frame.image(); }
    // What the next repaintChanged() paints, in view coordinates.
    const QRegion& changedArea() const { return changed; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // Device pixels per game pixel: the device pixel ratio when it is a whole number; at any
    // other ratio the picture stays 1:1 and the painter scales it.
    int deviceScale() const;

    FramePicture frame;
    QRegion changed;
};

}  // namespace tankrusch
