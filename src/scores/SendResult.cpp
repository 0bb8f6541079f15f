// The answer to "Send": upload the result to the world table (YES) and record it in the local table.
#include "scores/WorldClient.h"
#include "shell/TForm1.h"

void TForm1::SendAndRecord() {
  if (Run.MenuCursor == 1) {
    // The request blocks this thread; the last frame stays on screen with the notice over it.
    TCanvas& c = DXDraw1.Surface().Canvas();
    c.Font.Color = 0x0000FF;
    c.TextOut(330, 220, "Please Wait...");
    c.Release();
    DXDraw1.Flip();
    if (!IdHTTP1) IdHTTP1 = std::make_unique<TWorldClient>(ScoreServer);
    bool sent = IdHTTP1->SendResult(Run.PlayerName, Play.Score(), Settings.ExtraText.Text());
    if (!sent) {
      // The release of the key that dismisses the notice must not answer the question again; a
      // platform whose box keeps that release needs no such guard.
      Run.ErrorNoticePending = true;
      if (!Platform.Shell->MessageBox("Can't connect to server!", "Gulpwater", TMsgIcon::Information))
        Run.ErrorNoticePending = false;
      return;
    }
  }
  RecordResult(Settings, Run.PlayerName, Play.MaskedScore);
  SaveSettings();
  ReturnToHiScores();
}
