// Where the game's screen goes in a window of any size: scaled as large as
// it fits with its proportions kept, centred, with black bars on the rest;
// and how points of the window map to points of the game's screen and back.
#pragma once

#include "framework/component/vela_types.h"

struct VelaScreenFit {
  VelaSize game;    // the game's screen (800 x 600)
  VelaSize output;  // the renderer's output, in pixels of the display
  VelaSize window;  // the window's size as the window system reports it

  // The game's screen on the output, in output pixels.
  VelaRect Fit() const;
  // The game's screen shifted and sized as screen (a rectangle in game
  // pixels, (0, 0, game width, game height) when nothing shakes).
  VelaRect Place(const VelaRect& screen) const;
  // True when the fit scales by a whole number (drawn without smoothing).
  bool WholeScale() const;
  VelaPoint WindowToGame(VelaPoint point) const;
  VelaPoint GameToWindow(VelaPoint point) const;
};
