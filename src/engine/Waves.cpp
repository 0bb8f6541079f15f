// Playing sound effects: the base buffer for looped play, extra buffers for overlapping one-shots.
#include "engine/Waves.h"

#include <chrono>
#include <thread>

TWaveCollectionItem::~TWaveCollectionItem() { Finalize(); }

void TWaveCollectionItem::SetLooped(bool v) {
  if (v == FLooped) return;
  Stop();
  FLooped = v;
}

void TWaveCollectionItem::SetMaxPlayingCount(int32_t v) {
  if (v < 0) v = 0;
  if (v == FMaxPlayingCount) return;
  FMaxPlayingCount = v;
  if (Initialized()) FExtra.clear();
}

void TWaveCollectionItem::SetVolume(int32_t hundredthsDb) {
  FVolume = hundredthsDb;
  if (Initialized() && FBase) FBase->SetVolume(hundredthsDb);
}

void TWaveCollectionItem::Restore() {
  if (Wave.Data->empty()) return;
  if (!Initialized() && FOwner && FOwner->FDevice) Initialize(FOwner->FDevice);
  if (!Initialized()) return;
  // The recording is loaded afresh every time, so a replaced Wave is what plays from now on; the
  // extra buffers shared the old one and are made again from the new base when needed.
  FExtra.clear();
  FBase = FDevice->CreateBuffer(Wave.Format, Wave.Data);
  if (!FBase) return;  // a format the device cannot play stays silent
  FBase->SetFrequency(Frequency);
  FBase->SetPan(Pan);
  FBase->SetVolume(FVolume);
}

void TWaveCollectionItem::Finalize() {
  FExtra.clear();
  FBase.reset();
  FDevice = nullptr;
}

void TWaveCollectionItem::Play(bool wait) {
  if (!Initialized()) return;
  if (FLooped) {
    if (!FBase) return;
    FBase->Stop();
    FBase->SetPosition(0);
    FBase->Play(true);
    return;
  }

  ISoundBuffer* buffer = nullptr;
  for (auto& b : FExtra)
    if (!b->IsPlaying()) {
      buffer = b.get();
      break;
    }
  if (!buffer) {
    if (FMaxPlayingCount == 0 || static_cast<int32_t>(FExtra.size()) < FMaxPlayingCount) {
      if (!FBase) return;
      auto copy = FDevice->CreateBuffer(Wave.Format, Wave.Data);
      if (!copy) return;
      FExtra.push_back(std::move(copy));
    } else {
      // Every instance is busy: the one started longest ago starts over and becomes the newest.
      auto oldest = std::move(FExtra.front());
      FExtra.erase(FExtra.begin());
      FExtra.push_back(std::move(oldest));
    }
    buffer = FExtra.back().get();
  }

  buffer->Stop();
  buffer->SetPosition(0);
  buffer->SetFrequency(Frequency);
  buffer->SetPan(Pan);
  buffer->SetVolume(FVolume);
  buffer->Play(false);

  if (wait)
    while (buffer->IsPlaying()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void TWaveCollectionItem::Stop() {
  if (!Initialized()) return;
  if (FBase) FBase->Stop();
  for (auto& b : FExtra) b->Stop();
}

void TWaveCollection::Initialize(ISoundDevice* device) {
  Finalize();
  FDevice = device;
  if (!device) return;
  for (auto& item : FItems) item->Initialize(device);
}

void TWaveCollection::Finalize() {
  for (auto& item : FItems) item->Finalize();
  FDevice = nullptr;
}

void TWaveCollection::Restore() {
  for (auto& item : FItems) item->Restore();
}
