// The main form's construction, its components' wiring and the event dispatch.
#include "shell/TForm1.h"

#include "engine/Errors.h"
#include "sprites/TAsk.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(TPlatform& platform, TApplication& app)
    : Platform(platform),
      Application(app),
      DXDraw1(platform.Display),
      DXTimer1(app),
      Timer2(app, 2000, [this] { Handle([this] { Timer2Timer(); }); }),
      Timer3(app, 2500, [this] { Handle([this] { Timer3Timer(); }); }),
      Timer1(app, 5000, [this] { Timer1Timer(); }) {
  Form1 = this;
  ScoreServer = DefaultScoreServer();
  DXInput1.Initialize(platform.Input);
  TDirectDrawSurface::TextRenderer = platform.Text;

  // The picture lists follow the display: bound and rebuilt whenever its surfaces are made anew.
  DXDraw1.AddListener({[this] {
                         GameImgs.Initialize(true);
                         GameImgs.Restore();
                         DXImageList1.Initialize(true);
                         DXImageList1.Restore();
                       },
                       [this] {
                         GameImgs.Finalize();
                         DXImageList1.Finalize();
                       }});
  DXTimer1.SetInterval(20);
  DXTimer1.OnTimer = [this](TDXTimer&, int32_t lag) { DXTimer1Timer(lag); };
  DXSpriteEngine1.SetDXDraw(&DXDraw1);
  // The display starts in a window; FormCreate switches to full screen when the settings ask.
  DXDraw1.FullScreenOption = false;
  DXDraw1.Initialize();
  DXTimer1.Loaded();
  // Without an audio device the wave list stays uninitialised and every play is silent.
  DXWaveList1.Initialize(platform.Sound);
}

TForm1::~TForm1() {
  DXTimer1.SetEnabled(false);
  DXWaveList1.Finalize();
  if (Form1 == this) Form1 = nullptr;
  TDirectDrawSurface::TextRenderer = nullptr;
}

void TForm1::PlaySound(const std::string& name) {
  if (!Settings.SoundOn) return;
  DXWaveList1.Find(name).Play(false);
  if (SoundLog) SoundLog->push_back(name);
}

void TForm1::SaveSettings() {
  try {
    ::SaveSettings(Run.SettingsDir + "Config.cfg", Settings);
    Run.SaveFailureReported = false;
  } catch (const EInOutError& e) {
    ReportSaveFailure(e);
  }
}

void TForm1::ReportSaveFailure(const EInOutError& e) {
  // A folder or file the game may not write must never stop it from starting or ending: the
  // player is told once and plays on with what is in memory.
  if (Run.SaveFailureReported) return;
  Run.SaveFailureReported = true;
  Platform.Shell->MessageBox(e.Message(), "Gulpwater", TMsgIcon::Error);
}

void TForm1::CloseQuestionBox() {
  if (Run.QuestionBox) Run.QuestionBox->Kill();
  Run.QuestionBox = nullptr;
}

void TForm1::Close() {
  if (!FormCloseQuery()) return;
  FormClose();
  Platform.Shell->CloseWindow();
  Application.Terminate();
}

// --- platform events -------------------------------------------------------------------------------

void TForm1::Handle(const std::function<void()>& handler) {
  const std::string before = Run.CurrentScreen;
  Application.Dispatch(handler);
  if (Run.CurrentScreen != before) Application.Dispatch([this] { HoverAtPointer(); });
}

void TForm1::KeyUp(uint16_t vk, TShiftState shift) {
  Handle([&] {
    uint16_t key = vk;
    FormKeyUp(key, shift);
  });
}
void TForm1::MouseMove(int x, int y) {
  Handle([&] { DXDraw1MouseMove(x, y); });
}
void TForm1::MouseDown(TMouseButton button, int x, int y) {
  Handle([&] { DXDraw1MouseDown(button, x, y); });
}
void TForm1::MouseUp(TMouseButton button, int x, int y) {
  Handle([&] { DXDraw1MouseUp(button, x, y); });
}
void TForm1::Click() {
  Handle([&] { DXDraw1Click(); });
}
void TForm1::CloseRequest() {
  Handle([&] { Close(); });
}
void TForm1::Activate(bool active) {
  Application.SetActive(active);
  if (!active) Handle([&] { FormDeactivate(); });
}
void TForm1::SysCommand(uint32_t command) {
  Handle([&] { WMGetSysCommand(command); });
}
void TForm1::WindowDestroyed() {
  Handle([&] { AnswerExit(true); });
}
