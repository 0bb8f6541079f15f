// A seaweed plant.
#include "sprites/TVodorosl.h"

#include "shell/TForm1.h"
#include "sprites/SpriteKit.h"

TVodorosl::TVodorosl(TSprite* parent, int32_t x, int32_t y, const std::string& name)
    : TImageSprite(parent) {
  Image = &GameImage(name);
  Width = Image->Width();
  Height = Image->Height();
  X = x;
  Y = y;
  SetZ(-5);
  FrameCount = Image->PatternCount();
  LoopFrames = true;
  // Each plant draws its own period when it is built.
  FramePeriod = static_cast<uint8_t>(5 + Form1->Random(5));
}

void TVodorosl::MoveSelf(int32_t moveCount) {
  if (Form1->Timer2.Enabled()) return;
  // The plant stands still while Timer2 runs; otherwise SeaweedStep moves FramePos on according to
  // this plant's period and the frame counter.
  FramePos = SeaweedStep(FramePos, FrameCount, FramePeriod, moveCount);
}
