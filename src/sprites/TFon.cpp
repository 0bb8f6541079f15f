// The full-screen background.
#include "sprites/TFon.h"

#include "shell/TForm1.h"
#include "sprites/SpriteKit.h"
#include "sprites/TVodorosl.h"

namespace {

struct TWeedPlace {
  const char* Picture;
  int32_t X, Y;
};

// Two pictures make three layouts: the third reuses the first picture with other plants.
const char* const kGamePictures[3] = {"FonGame1", "FonGame2", "FonGame1"};

const TWeedPlace kWeedLayouts[3][3] = {
    {{"Vodorosl1", -8, 437}, {"Vodorosl2", 413, 482}, {"Vodorosl1", 796, 588}},
    {{"Vodorosl1", 159, 432}, {"Vodorosl1", 286, 435}, {"Vodorosl3", 603, 368}},
    {{"Vodorosl3", 10, 371}, {"Vodorosl1", 409, 445}, {"Vodorosl3", 675, 378}},
};

}  // namespace

TFon::TFon(TSprite* parent, const std::string& name) : TImageSprite(parent) {
  // Drawn whatever the name, so every background consumes the same dice.
  const int layout = Form1->Random(3);
  const bool game = name == "Game";
  Image = &MenuImage(game ? kGamePictures[layout] : name);
  Width = Image->Width();
  Height = Image->Height();
  X = 0;
  Y = 0;
  SetZ(-10);
  if (game) PlantWeeds(layout);
}

void TFon::KillWithWeeds() {
  for (TVodorosl* weed : {Weeds1, Weeds2, Weeds3})
    if (weed) weed->Kill();
  Weeds1 = Weeds2 = Weeds3 = nullptr;
  Kill();
}

void TFon::PlantWeeds(int layout) {
  TSprite* engine = &Form1->Engine();
  const TWeedPlace* places = kWeedLayouts[layout];
  Weeds1 = new TVodorosl(engine, places[0].X, places[0].Y, places[0].Picture);
  Weeds2 = new TVodorosl(engine, places[1].X, places[1].Y, places[1].Picture);
  Weeds3 = new TVodorosl(engine, places[2].X, places[2].Y, places[2].Picture);
}
