// The display component.
#include "engine/DXDraw.h"

#include "engine/Errors.h"
#include "engine/Types.h"

void TDXDraw::Initialize() {
  // Finalizing first means listeners hear OnFinalize before any re-initialisation, and a failed
  // mode change below leaves the component finalized.
  Finalize();
  bool ok = FDisplay != nullptr && FDisplay->SetMode(FullScreenOption);
  if (!ok)
    throw EDXDrawError(Format("Display mode cannot be changed (%dx%d %dbit)", DisplayWidth,
                              DisplayHeight, DisplayBitCount));
  FFullScreenNow = FullScreenOption;
  FSurface.SetSize(SurfaceWidth, SurfaceHeight);
  FInitialized = true;
  // Listeners run after FInitialized is set, so CanDraw is already true inside OnInitialize.
  for (auto& l : FListeners)
    if (l.OnInitialize) l.OnInitialize();
}

void TDXDraw::Finalize() {
  if (!FInitialized) return;
  for (auto& l : FListeners)
    if (l.OnFinalize) l.OnFinalize();
  // Cleared after the listeners, so Initialized still reads true inside OnFinalize.
  FInitialized = false;
}

void TDXDraw::Flip() {
  if (!CanDraw() || FDisplay == nullptr) return;
  FDisplay->Present(FSurface);
}
