// The question box picture under every question and the name entry.
#pragma once

#include <string>

#include "engine/Sprites.h"

// The box picture ("Qtns") the questions, the game-over caption and the name entry are written on;
// drawn above everything else. The caller keeps it in QuestionBox and kills it when the box closes.
class TAsk : public TImageSprite {
 public:
  TAsk(TSprite* parent, const std::string& name);
};
