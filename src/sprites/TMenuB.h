// The highlight of a menu button.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Sprites.h"

// A button's captions belong to the background picture; this sprite is only its highlight, drawn
// while the keyboard or the pointer has the button selected.
class TMenuB : public TImageSprite {
 public:
  TMenuB(TSprite* parent, const std::string& name, uint16_t x, uint16_t y);

  void DrawSelf() override;

  bool Highlighted = false;
};
