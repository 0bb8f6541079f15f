// The sprite tree: every object on screen, moved, collided, killed and drawn in depth order.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Surface.h"
#include "engine/Types.h"

class TSpriteEngine;
class TPictureCollectionItem;
class TDXDraw;

// A node of the sprite tree. Sprites are heap objects created with `new T(parent, ...)`; the
// parent owns them, and they are freed by their parent's destructor or by the engine's FreeDead
// after Kill. Game code keeps plain pointers and never deletes a sprite itself.
class TSprite {
 public:
  explicit TSprite(TSprite* parent);
  virtual ~TSprite();
  TSprite(const TSprite&) = delete;
  TSprite& operator=(const TSprite&) = delete;

  // --- The overridable operations ---
  virtual void HandleCollision(TSprite* other, bool& done);
  virtual void DrawSelf();
  virtual void MoveSelf(int32_t moveCount);
  virtual TRect GetBounds();
  virtual bool HitTest(TSprite* other);

  // --- Passes ---
  // MoveSelf, then the children that existed after it, in creation order.
  void Move(int32_t moveCount);
  // DrawSelf when on the engine's surface, then the draw list; invisible hides the subtree.
  virtual void Draw();
  // Finds the sprites overlapping this one and hands each to HandleCollision; returns the hits.
  int32_t Collision();
  // Marks the sprite for the engine's next FreeDead; it stays fully alive until then.
  void Kill();
  // Frees every child, last first.
  void Clear();

  int32_t Count() const { return static_cast<int32_t>(FChildren.size()); }
  // The i-th child in creation order. Raises ESpriteError on a sprite without children and
  // EListError for any other index out of range.
  TSprite* Items(int32_t i) const;
  const std::vector<TSprite*>& Children() const { return FChildren; }
  // The children sorted by depth, ascending; among equal depths the latest inserted first.
  const std::vector<TSprite*>& DrawList() const { return FDrawList; }

  int32_t Z() const { return FZ; }
  void SetZ(int32_t value);
  double WorldX() const;
  double WorldY() const;

  TSpriteEngine* Engine = nullptr;  // the root; nullptr for the engine itself
  TSprite* Parent = nullptr;
  bool IsDead = false;
  bool Collidable = true;
  bool Movable = true;
  bool Visible = true;
  double X = 0, Y = 0;
  int32_t Width = 0, Height = 0;

 private:
  void InsertIntoDrawList(TSprite* child);
  void CollisionVisit(TSprite* candidate);
  int32_t FZ = 0;
  std::vector<TSprite*> FChildren;
  std::vector<TSprite*> FDrawList;
};

// The root of the tree: counts sprites, keeps the dead for FreeDead and holds the surface the
// tree draws on, and the state of the collision search that is running.
class TSpriteEngine : public TSprite {
 public:
  explicit TSpriteEngine(TSprite* parent = nullptr);
  ~TSpriteEngine() override;

  void Draw() override;
  // Frees every killed sprite, the latest killed first.
  void FreeDead();

  TDirectDrawSurface* Surface() const { return FSurface; }
  // A surface sets SurfaceRect and the engine's size to the surface's; nullptr keeps SurfaceRect.
  void SetSurface(TDirectDrawSurface* surface);

  int32_t SpriteCount = 0;
  int32_t HitCount = 0;
  int32_t DrawnCount = 0;
  TRect SurfaceRect;
  std::vector<TSprite*> DeadList;

 private:
  friend class TSprite;
  TDirectDrawSurface* FSurface = nullptr;
  bool FCollisionDone = false;
  TRect FCollisionRect;
  TSprite* FCollisionSprite = nullptr;
};

// A sprite drawn from a picture item, with frame animation and an optional pixel-exact test.
class TImageSprite : public TSprite {
 public:
  explicit TImageSprite(TSprite* parent) : TSprite(parent) {}

  void DrawSelf() override;
  void MoveSelf(int32_t moveCount) override;
  bool HitTest(TSprite* other) override;

  // FirstFrame plus the whole part of FramePos.
  int32_t DrawFrame() const;
  // GetBounds centred on the picture's pattern size.
  TRect DrawRect();

  int32_t FrameCount = 0;
  bool LoopFrames = false;
  double FramePos = 0;
  double FrameSpeed = 0;
  int32_t FirstFrame = 0;
  TPictureCollectionItem* Image = nullptr;  // not owned
  bool PixelExact = false;

 protected:
  // The pixel test; both patterns are placed at their DrawRect positions.
  bool PixelHit(TImageSprite* other);
};

// An image sprite drawn scaled to its own size, optionally rotated and blended. Its bounds are
// the whole screen, so it is never culled; its hit test uses its own rectangle.
class TImageSpriteEx : public TImageSprite {
 public:
  explicit TImageSpriteEx(TSprite* parent) : TImageSprite(parent) {}

  void DrawSelf() override;
  TRect GetBounds() override;
  bool HitTest(TSprite* other) override;

  int32_t Angle = 0;    // 256 steps a turn; only the low 8 bits count
  int32_t Alpha = 255;  // 0 transparent .. 255 opaque

 private:
  TRect OwnRect() const;
};

// The form component around the engine: forwards the three passes, and follows the display's
// surface so that the tree draws only while the display is initialised.
class TCustomDXSpriteEngine {
 public:
  TCustomDXSpriteEngine();
  virtual ~TCustomDXSpriteEngine();
  TCustomDXSpriteEngine(const TCustomDXSpriteEngine&) = delete;
  TCustomDXSpriteEngine& operator=(const TCustomDXSpriteEngine&) = delete;

  TSpriteEngine* const Engine;  // owned

  // Attaches the display and listens to its initialise and finalise notifications.
  void SetDXDraw(TDXDraw* display);
  TDXDraw* DXDraw() const { return FDXDraw; }

  // The display's notifications.
  void OnDisplayDestroyed();                               // forget the display
  void OnSurfaceCreated(TDirectDrawSurface* backSurface);  // draw on its back surface
  void OnFinalize();                                       // no surface any more

  void Move(int32_t moveCount);
  void FreeDead();
  void Draw();

 private:
  TDXDraw* FDXDraw = nullptr;
};

class TDXSpriteEngine : public TCustomDXSpriteEngine {};
