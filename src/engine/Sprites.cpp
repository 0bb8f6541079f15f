// The sprite tree's passes, draw order, collision search, lifecycle and the image sprites.
#include "engine/Sprites.h"

#include <algorithm>

#include "engine/DXDraw.h"
#include "engine/Errors.h"
#include "engine/Pictures.h"

namespace {
void Remove(std::vector<TSprite*>& list, TSprite* s) {
  auto it = std::find(list.begin(), list.end(), s);
  if (it != list.end()) list.erase(it);
}

int32_t TruncPos(double v) { return static_cast<int32_t>(Trunc(v)); }
}  // namespace

// --- TSprite -------------------------------------------------------------------------------------

TSprite::TSprite(TSprite* parent) : Parent(parent) {
  // A sprite without a parent registers nowhere and keeps Engine at nullptr; this is how the
  // engine root is built.
  if (!parent) return;
  parent->FChildren.push_back(this);
  parent->InsertIntoDrawList(this);
  // A direct child of the engine takes the engine itself; deeper sprites inherit their parent's
  // Engine. The engine's own Engine stays nullptr, so SpriteCount counts only the sprites below
  // it.
  auto* asEngine = dynamic_cast<TSpriteEngine*>(parent);
  Engine = asEngine ? asEngine : parent->Engine;
  if (Engine) ++Engine->SpriteCount;
}

TSprite::~TSprite() {
  // Children go first. Each child's destructor removes it from this sprite's lists, which is what
  // lets Clear's loop end.
  Clear();
  if (Parent) {
    if (Engine) {
      --Engine->SpriteCount;
      // A killed sprite freed through its parent must leave DeadList too, or FreeDead would later
      // delete it a second time.
      Remove(Engine->DeadList, this);
    }
    Remove(Parent->FChildren, this);
    Remove(Parent->FDrawList, this);
  }
}

void TSprite::HandleCollision(TSprite*, bool&) {}
void TSprite::DrawSelf() {}
void TSprite::MoveSelf(int32_t) {}

TRect TSprite::GetBounds() { return Bounds(TruncPos(WorldX()), TruncPos(WorldY()), Width, Height); }

bool TSprite::HitTest(TSprite*) { return true; }

// Offsets add up the parent chain: X = 5 under a parent at X = 10 under the engine at X = 0 gives
// 15.
double TSprite::WorldX() const { return Parent ? X + Parent->WorldX() : X; }
double TSprite::WorldY() const { return Parent ? Y + Parent->WorldY() : Y; }

void TSprite::Move(int32_t moveCount) {
  if (!Movable) return;
  MoveSelf(moveCount);
  // Children added during the pass wait for the next one.
  size_t n = FChildren.size();
  // The count is taken before the loop. The second bound only keeps the index inside the list if
  // the list shrinks during the pass.
  for (size_t i = 0; i < n && i < FChildren.size(); ++i) FChildren[i]->Move(moveCount);
}

void TSprite::Draw() {
  if (!Visible) return;
  // Culling applies to this sprite only; its children are still visited. The engine has no Engine,
  // so its own DrawSelf never runs.
  if (Engine && OverlapRect(GetBounds(), Engine->SurfaceRect)) {
    DrawSelf();
    ++Engine->DrawnCount;
  }
  size_t n = FDrawList.size();
  for (size_t i = 0; i < n && i < FDrawList.size(); ++i) FDrawList[i]->Draw();
}

int32_t TSprite::Collision() {
  // Returns 0 for the engine itself, for a sprite already killed and for one that does not
  // collide.
  if (!Engine || IsDead || !Collidable) return 0;
  TSpriteEngine* e = Engine;
  // A search started from inside HandleCollision must not lose the outer one's state.
  bool savedDone = e->FCollisionDone;
  TRect savedRect = e->FCollisionRect;
  TSprite* savedSprite = e->FCollisionSprite;
  int32_t savedHits = e->HitCount;

  // The search walks the whole tree depth first from the engine's top-level children, not only
  // this sprite's siblings.
  e->HitCount = 0;
  e->FCollisionDone = false;
  e->FCollisionRect = GetBounds();
  e->FCollisionSprite = this;
  size_t n = e->FChildren.size();
  for (size_t i = 0; i < n && i < e->FChildren.size(); ++i) {
    CollisionVisit(e->FChildren[i]);
    if (e->FCollisionDone) break;
  }
  int32_t hits = e->HitCount;

  e->FCollisionDone = savedDone;
  e->FCollisionRect = savedRect;
  e->FCollisionSprite = savedSprite;
  // A nested search gives back the outer search's running count. Only the outermost one, where no
  // sprite was saved, leaves its own hits in HitCount. Example: an outer search at 2 hits starts
  // an inner one that finds 1; HitCount is back to 2 afterwards.
  e->HitCount = savedSprite ? savedHits : hits;
  return hits;
}

void TSprite::CollisionVisit(TSprite* candidate) {
  TSpriteEngine* e = Engine;
  // A non-collidable candidate hides its whole subtree from the search.
  if (!candidate->Collidable) return;
  // This sprite skips itself but still visits its own children. Both sides' HitTest must accept
  // the pair.
  if (candidate != this && OverlapRect(candidate->GetBounds(), e->FCollisionRect) &&
      HitTest(candidate) && candidate->HitTest(this)) {
    ++e->HitCount;
    HandleCollision(candidate, e->FCollisionDone);
    // A handler that kills this sprite or makes it non-collidable ends the search.
    if (!Collidable || IsDead) e->FCollisionDone = true;
  }
  if (e->FCollisionDone) return;
  size_t n = candidate->FChildren.size();
  for (size_t i = 0; i < n && i < candidate->FChildren.size(); ++i) {
    CollisionVisit(candidate->FChildren[i]);
    if (e->FCollisionDone) return;
  }
}

void TSprite::Kill() {
  // Does nothing for the engine or for a sprite that is already dead, so each sprite enters
  // DeadList at most once.
  if (!Engine || IsDead) return;
  IsDead = true;
  Engine->DeadList.push_back(this);
}

void TSprite::Clear() {
  while (!FChildren.empty()) delete FChildren.back();
}

TSprite* TSprite::Items(int32_t i) const {
  // An empty child list raises ESpriteError whatever the index; only a non-empty list reaches the
  // range check.
  if (FChildren.empty()) throw ESpriteError(Format("Index of the list exceeds the range. (%d)", i));
  if (i < 0 || i >= Count()) throw EListError(Format("List index out of bounds (%d)", i));
  return FChildren[static_cast<size_t>(i)];
}

void TSprite::SetZ(int32_t value) {
  // Setting the same depth again does not re-sort, so the sprite keeps its place among equal
  // depths.
  if (value == FZ) return;
  FZ = value;
  if (Parent) {
    Remove(Parent->FDrawList, this);
    Parent->InsertIntoDrawList(this);
  }
}

void TSprite::InsertIntoDrawList(TSprite* child) {
  // Halving search that lands before every entry of the same depth.
  int64_t l = 0, h = static_cast<int64_t>(FDrawList.size()) - 1;
  while (l <= h) {
    int64_t i = (l + h) / 2;
    // The difference is taken in 64 bits, so extreme depths cannot overflow. Example: depths
    // [1,3,3,5] and a new 3 end with l = 1, before both existing 3s, so the newest of equal depths
    // is drawn first.
    if (static_cast<int64_t>(FDrawList[static_cast<size_t>(i)]->FZ) - child->FZ < 0)
      l = i + 1;
    else
      h = i - 1;
  }
  FDrawList.insert(FDrawList.begin() + l, child);
}

// --- TSpriteEngine -------------------------------------------------------------------------------

TSpriteEngine::TSpriteEngine(TSprite* parent) : TSprite(parent) {}

TSpriteEngine::~TSpriteEngine() {
  // Clearing DeadList first makes the children's Remove calls on it cheap no-ops while Clear
  // deletes them.
  DeadList.clear();
  Clear();
}

void TSpriteEngine::Draw() {
  // The counter restarts every frame; Draw adds one per sprite actually drawn.
  DrawnCount = 0;
  TSprite::Draw();
}

void TSpriteEngine::FreeDead() {
  while (!DeadList.empty()) {
    TSprite* s = DeadList.back();
    delete s;  // its destructor takes it off the list
    // A sprite outside the tree (no parent) does not remove itself; never loop on it.
    if (!DeadList.empty() && DeadList.back() == s) DeadList.pop_back();
  }
}

void TSpriteEngine::SetSurface(TDirectDrawSurface* surface) {
  FSurface = surface;
  if (surface) {
    SurfaceRect = surface->ClientRect();
    Width = surface->Width();
    Height = surface->Height();
  }
}

// --- TImageSprite --------------------------------------------------------------------------------

int32_t TImageSprite::DrawFrame() const { return FirstFrame + TruncPos(FramePos); }

TRect TImageSprite::DrawRect() {
  TRect r = GetBounds();
  if (!Image) return r;
  // The picture is centred in the sprite's box: Width 40 and a 32-wide pattern give dx = 4. A
  // pattern wider than the sprite gives a negative offset.
  int32_t dx = (Width - Image->Width()) / 2;
  int32_t dy = (Height - Image->Height()) / 2;
  return TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

void TImageSprite::DrawSelf() {
  if (!Image || !Engine || !Engine->Surface()) return;
  TRect r = DrawRect();
  Image->DrawAt(*Engine->Surface(), r.Left, r.Top, DrawFrame());
}

void TImageSprite::MoveSelf(int32_t moveCount) {
  FramePos += FrameSpeed * moveCount;
  if (LoopFrames) {
    if (FrameCount > 0) {
      // Looping wraps the position into [0, FrameCount): FrameCount 4 and FramePos 9.5 give 9.5 -
      // 2 * 4 = 1.5. A negative result is lifted by one FrameCount.
      FramePos -= Trunc(FramePos / FrameCount) * static_cast<double>(FrameCount);
      if (FramePos < 0) FramePos += FrameCount;
    } else {
      FramePos = 0;
    }
  } else {
    // A one-shot animation stops on its last frame. With FrameCount 0 the position first becomes
    // -1, and the next check sets it to 0.
    if (FramePos >= FrameCount) {
      FramePos = FrameCount - 1;
      FrameSpeed = 0;
    }
    if (FramePos < 0) {
      FramePos = 0;
      FrameSpeed = 0;
    }
  }
}

bool TImageSprite::HitTest(TSprite* other) {
  auto* img = dynamic_cast<TImageSprite*>(other);
  // Only this sprite's PixelExact is consulted; the other sprite's flag plays no part.
  if (img && PixelExact) return PixelHit(img);
  return true;
}

bool TImageSprite::PixelHit(TImageSprite* other) {
  // Where a pattern or its surface cannot be read, there is nothing to hit.
  struct TPlaced {
    const TDirectDrawSurface* Surface = nullptr;
    TRect Src;    // on the surface
    TRect Place;  // on the screen
  };
  // Finds the surface and the readable part of the sprite's current pattern, and where that part
  // lands on screen. It fails on a missing image, a frame out of range or a bad surface index.
  auto place = [](TImageSprite* s, TPlaced& out) {
    TPictureCollectionItem* img = s->Image;
    if (!img) return false;
    int32_t frame = s->DrawFrame();
    const auto& patterns = img->Patterns();
    if (frame < 0 || frame >= static_cast<int32_t>(patterns.size())) return false;
    const TPattern& p = patterns[static_cast<size_t>(frame)];
    const auto& surfaces = img->Surfaces();
    if (p.SurfaceIndex < 0 || p.SurfaceIndex >= static_cast<int>(surfaces.size())) return false;
    out.Surface = surfaces[static_cast<size_t>(p.SurfaceIndex)].get();
    if (!out.Surface) return false;
    // Only the part of the pattern that lies on its surface can be read.
    TRect src = p.Rect;
    TRect clip = out.Surface->ClientRect();
    src.Left = std::max(src.Left, clip.Left);
    src.Top = std::max(src.Top, clip.Top);
    src.Right = std::min(src.Right, clip.Right);
    src.Bottom = std::min(src.Bottom, clip.Bottom);
    if (src.Width() <= 0 || src.Height() <= 0) return false;
    TRect dr = s->DrawRect();
    out.Src = src;
    // The screen place is shifted by however much clipping cut from the pattern's left and top.
    out.Place = Bounds(dr.Left + (src.Left - p.Rect.Left), dr.Top + (src.Top - p.Rect.Top),
                       src.Width(), src.Height());
    return true;
  };
  TPlaced a, b;
  if (!place(this, a) || !place(other, b)) return false;
  // The two screen places are intersected; only the pixels inside both are compared.
  TRect x{std::max(a.Place.Left, b.Place.Left), std::max(a.Place.Top, b.Place.Top),
          std::min(a.Place.Right, b.Place.Right), std::min(a.Place.Bottom, b.Place.Bottom)};
  if (x.Left >= x.Right || x.Top >= x.Bottom) return false;
  for (int32_t y = x.Top; y < x.Bottom; ++y) {
    // Each screen row maps back to a row of each source surface through that sprite's own offset.
    const uint32_t* rowA = a.Surface->Row(a.Src.Top + (y - a.Place.Top));
    const uint32_t* rowB = b.Surface->Row(b.Src.Top + (y - b.Place.Top));
    for (int32_t px = x.Left; px < x.Right; ++px) {
      uint32_t pa = rowA[a.Src.Left + (px - a.Place.Left)];
      uint32_t pb = rowB[b.Src.Left + (px - b.Place.Left)];
      // A pixel counts as solid when its surface has no colour key or the pixel differs from the
      // key.
      bool solidA = !a.Surface->HasColorKey || pa != a.Surface->ColorKey;
      bool solidB = !b.Surface->HasColorKey || pb != b.Surface->ColorKey;
      if (solidA && solidB) return true;
    }
  }
  return false;
}

// --- TImageSpriteEx ------------------------------------------------------------------------------

TRect TImageSpriteEx::OwnRect() const {
  return Bounds(TruncPos(WorldX()), TruncPos(WorldY()), Width, Height);
}

void TImageSpriteEx::DrawSelf() {
  if (!Image || !Engine || !Engine->Surface()) return;
  TDirectDrawSurface& dest = *Engine->Surface();
  TRect r = OwnRect();
  int32_t frame = DrawFrame();
  // Wraps the angle into one turn: 256 becomes 0 and -1 becomes 255.
  int angle = Angle & 255;
  if (angle == 0) {
    if (Alpha >= 255)
      Image->DrawStretched(dest, r, frame);
    else
      Image->DrawBlended(dest, r, frame, Alpha);
  } else {
    // Rotation uses the centre of the sprite's own rectangle, with the pattern anchored at its
    // middle (0.5, 0.5).
    int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    if (Alpha >= 255)
      Image->DrawRotated(dest, cx, cy, Width, Height, frame, 0.5, 0.5, angle);
    else
      Image->DrawRotatedBlended(dest, cx, cy, Width, Height, frame, 0.5, 0.5, angle, Alpha);
  }
}

TRect TImageSpriteEx::GetBounds() {
  // Without an engine, the plain image-sprite bounds are used.
  if (!Engine) return TImageSprite::GetBounds();
  return Engine->SurfaceRect;
}

bool TImageSpriteEx::HitTest(TSprite* other) {
  auto* ex = dynamic_cast<TImageSpriteEx*>(other);
  // Own rectangles are compared, because another extended sprite's GetBounds would be the whole
  // screen.
  TRect theirs = ex ? ex->OwnRect() : other->GetBounds();
  return OverlapRect(OwnRect(), theirs);
}

// --- TCustomDXSpriteEngine -----------------------------------------------------------------------

TCustomDXSpriteEngine::TCustomDXSpriteEngine() : Engine(new TSpriteEngine(nullptr)) {}

TCustomDXSpriteEngine::~TCustomDXSpriteEngine() { delete Engine; }

void TCustomDXSpriteEngine::SetDXDraw(TDXDraw* display) {
  FDXDraw = display;
  if (!display) return;
  TDXDraw::TListener l;
  // Each listener checks that its display is still the attached one, so notifications from a
  // display that has since been replaced are ignored.
  l.OnInitialize = [this, display] {
    if (FDXDraw == display) OnSurfaceCreated(&display->Surface());
  };
  l.OnFinalize = [this, display] {
    if (FDXDraw == display) OnFinalize();
  };
  display->AddListener(std::move(l));
  // A display that is already initialised sends no new notice, so its surface is taken now.
  if (display->Initialized()) OnSurfaceCreated(&display->Surface());
}

void TCustomDXSpriteEngine::OnDisplayDestroyed() { FDXDraw = nullptr; }

void TCustomDXSpriteEngine::OnSurfaceCreated(TDirectDrawSurface* backSurface) {
  Engine->SetSurface(backSurface);
}

void TCustomDXSpriteEngine::OnFinalize() { Engine->SetSurface(nullptr); }

void TCustomDXSpriteEngine::Move(int32_t moveCount) { Engine->Move(moveCount); }

void TCustomDXSpriteEngine::FreeDead() { Engine->FreeDead(); }

void TCustomDXSpriteEngine::Draw() {
  // The tree is drawn only while a display is attached and initialised.
  if (FDXDraw && FDXDraw->Initialized()) Engine->Draw();
}
