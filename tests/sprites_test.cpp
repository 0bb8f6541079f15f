// The sprite tree: draw order, passes, collision search, lifecycle, animation and image sprites.
#include "engine/Sprites.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/DXDraw.h"
#include "engine/Errors.h"
#include "engine/Pictures.h"

namespace {

using TLog = std::vector<std::string>;

// A sprite whose operations are hooks and which writes what happens to it into a shared log.
class TProbe : public TImageSprite {
 public:
  // Sets the sprite's position and size directly. The log is held by reference, so it must outlive
  // the probe.
  TProbe(TSprite* parent, TLog& log, std::string name, double x = 0, double y = 0, int w = 10,
         int h = 10)
      : TImageSprite(parent), Log(log), Name(std::move(name)) {
    X = x;
    Y = y;
    Width = w;
    Height = h;
  }
  // Logging from the destructor makes the order of freeing visible to the tests.
  ~TProbe() override { Log.push_back("free " + Name); }
  void MoveSelf(int32_t moveCount) override {
    Log.push_back("move " + Name);
    if (OnMove) OnMove(moveCount);
  }
  void DrawSelf() override { Log.push_back("draw " + Name); }
  // Logs the hit, then lets OnHit react, including setting done to end the search.
  void HandleCollision(TSprite* other, bool& done) override {
    Log.push_back("hit " + Name + ">" + static_cast<TProbe*>(other)->Name);
    if (OnHit) OnHit(static_cast<TProbe*>(other), done);
  }
  bool HitTest(TSprite* other) override {
    Log.push_back("test " + Name + ">" + static_cast<TProbe*>(other)->Name);
    // Each test is logged. Only the sprite named in Refuse is rejected, and an empty Refuse
    // rejects nobody named.
    return Refuse != static_cast<TProbe*>(other)->Name;
  }
  TLog& Log;
  std::string Name;
  std::string Refuse;  // HitTest of the sprite with this name is false
  std::function<void(int32_t)> OnMove;
  std::function<void(TProbe*, bool&)> OnHit;
};

// Keeps the entries that start with prefix; rfind from position 0 checks only the start.
TLog Only(const TLog& log, const std::string& prefix) {
  TLog r;
  for (const auto& s : log)
    if (s.rfind(prefix, 0) == 0) r.push_back(s);
  return r;
}

struct SpriteFixture : ::testing::Test {
  TLog Log;  // outlives the engine, whose sprites log their freeing
  TDirectDrawSurface Surface{800, 600};
  TSpriteEngine Engine;
  void SetUp() override { Engine.SetSurface(&Surface); }
  // Each probe made here is a direct child of Engine, which frees it unless the test deletes it
  // first.
  TProbe* Probe(const std::string& name, double x = 0, double y = 0, int w = 10, int h = 10) {
    return new TProbe(&Engine, Log, name, x, y, w, h);
  }
  // Clears the log first, so the result holds only the draw calls of this one Draw.
  TLog DrawOrder() {
    Log.clear();
    Engine.Draw();
    return Only(Log, "draw ");
  }
};

}  // namespace

// Drawing is ordered by ascending Z. Among equal Z, the sprite most recently created or most
// recently moved to that depth comes first.
TEST_F(SpriteFixture, DrawOrderByDepthLatestFirstAmongEquals) {
  auto* a = Probe("a");
  auto* b = Probe("b");
  auto* c = Probe("c");
  auto* d = Probe("d");
  // All at depth 0: the latest created is drawn first.
  EXPECT_EQ(DrawOrder(), (TLog{"draw d", "draw c", "draw b", "draw a"}));
  a->SetZ(5);
  c->SetZ(-1);
  EXPECT_EQ(DrawOrder(), (TLog{"draw c", "draw d", "draw b", "draw a"}));
  d->SetZ(5);  // re-depthed: lands before the sprite already at 5
  EXPECT_EQ(DrawOrder(), (TLog{"draw c", "draw b", "draw d", "draw a"}));
  a->SetZ(5);  // same value: nothing moves
  EXPECT_EQ(DrawOrder(), (TLog{"draw c", "draw b", "draw d", "draw a"}));
  b->SetZ(11);
  c->SetZ(-10);
  EXPECT_EQ(DrawOrder(), (TLog{"draw c", "draw d", "draw a", "draw b"}));
  // DrawnCount counts the sprites drawn by the last Draw.
  EXPECT_EQ(Engine.DrawnCount, 4);
  // Creation order stays the move and collision order.
  EXPECT_EQ(Engine.Children(), (std::vector<TSprite*>{a, b, c, d}));
}

TEST_F(SpriteFixture, DrawCullsAgainstTheSurfaceAndHidesInvisibleSubtrees) {
  struct TCase {
    double X, Y;
    int W, H;
    bool Drawn;
  };
  // Bounds are truncated, then culled against the 800 x 600 surface; a box that only shares an
  // edge with the surface is not drawn.
  const TCase cases[] = {
      {-10, 0, 10, 10, false},    // right edge touches the surface's left edge
      {-9.5, 0, 10, 10, true},    // Trunc(-9.5) = -9: one column on screen
      {800, 100, 10, 10, false},  // starts at the right edge
      {799.9, 100, 10, 10, true}, {0, 600, 10, 10, false},
      {0, -10, 10, 10, false},    {-50, -50, 900, 700, true},
  };
  for (const TCase& c : cases) {
    auto* s = Probe("s", c.X, c.Y, c.W, c.H);
    TLog order = DrawOrder();
    EXPECT_EQ(order.size(), c.Drawn ? 1u : 0u) << c.X << "," << c.Y;
    EXPECT_EQ(Engine.DrawnCount, c.Drawn ? 1 : 0);
    delete s;
  }

  // An off-screen parent still draws its children; an invisible one hides them.
  auto* parent = Probe("parent", -100, -100);
  // Child coordinates are relative to the parent: -100 + 150 = 50 in world space.
  auto* child = new TProbe(parent, Log, "child", 150, 150);
  EXPECT_EQ(child->WorldX(), 50);
  EXPECT_EQ(DrawOrder(), TLog{"draw child"});
  parent->Visible = false;
  EXPECT_TRUE(DrawOrder().empty());
  EXPECT_EQ(Engine.DrawnCount, 0);
}

// A sprite created during a Move pass is first moved in the next pass. An unmovable sprite's whole
// subtree is skipped.
TEST_F(SpriteFixture, MoveSkipsSpritesCreatedDuringThePassAndUnmovableSubtrees) {
  auto* a = Probe("a");
  auto* frozen = Probe("frozen");
  new TProbe(frozen, Log, "frozen-child");
  frozen->Movable = false;
  TProbe* spawned = nullptr;
  a->OnMove = [&](int32_t) {
    if (!spawned) spawned = Probe("spawned");
  };
  std::vector<int32_t> counts;
  // Captures the earlier hook by value and calls it, so counting wraps spawning instead of
  // replacing it.
  a->OnMove = [&, inner = a->OnMove](int32_t n) {
    counts.push_back(n);
    inner(n);
  };
  Engine.Move(7);
  EXPECT_EQ(Only(Log, "move "), TLog{"move a"});
  Log.clear();
  Engine.Move(8);
  EXPECT_EQ(Only(Log, "move "), (TLog{"move a", "move spawned"}));
  EXPECT_EQ(counts, (std::vector<int32_t>{7, 8}));
}

// Killing twice still lists the sprite once. A dead sprite keeps counting and colliding until
// FreeDead.
TEST_F(SpriteFixture, KilledSpritesLiveUntilFreeDead) {
  auto* victim = Probe("victim", 0, 0);
  auto* asker = Probe("asker", 5, 5);
  victim->OnMove = [&](int32_t) {
    victim->Kill();
    victim->Kill();
  };
  int hits = -1;
  asker->OnMove = [&](int32_t) { hits = asker->Collision(); };
  Engine.Move(1);
  EXPECT_EQ(hits, 1);  // the dead victim still collides
  EXPECT_EQ(Engine.DeadList, std::vector<TSprite*>{victim});
  EXPECT_EQ(Engine.SpriteCount, 2);
  Engine.FreeDead();
  EXPECT_EQ(Engine.SpriteCount, 1);
  EXPECT_TRUE(Engine.DeadList.empty());
  EXPECT_EQ(DrawOrder(), TLog{"draw asker"});
}

// Five sprites: three on the engine, plus two children of b.
TEST_F(SpriteFixture, FreeDeadAndDestructionOrder) {
  auto* a = Probe("a");
  auto* b = Probe("b");
  auto* c = Probe("c");
  new TProbe(b, Log, "b1");
  auto* b2 = new TProbe(b, Log, "b2");
  EXPECT_EQ(Engine.SpriteCount, 5);
  a->Kill();
  b2->Kill();
  b->Kill();  // freeing b frees b2 too, which leaves the dead list with it
  Log.clear();
  Engine.FreeDead();
  // Each sprite's own destructor runs before it frees its children, last first.
  EXPECT_EQ(Log, (TLog{"free b", "free b2", "free b1", "free a"}));
  EXPECT_EQ(Engine.SpriteCount, 1);
  EXPECT_EQ(Engine.Count(), 1);
  EXPECT_EQ(Engine.Items(0), c);
  EXPECT_EQ(Engine.DrawList(), std::vector<TSprite*>{c});

  // A dead sprite freed another way leaves the dead list too.
  c->Kill();
  // Deleting a killed sprite directly also takes it off the dead list, so FreeDead will not see
  // it.
  delete c;
  EXPECT_TRUE(Engine.DeadList.empty());
  EXPECT_EQ(Engine.Count(), 0);
}

// When the engine is destroyed, its children are freed last-created first, each before its own
// children. The killed a is freed with the tree.
TEST(SpriteEngine, DestroyingTheEngineFreesTheTreeLastFirst) {
  TLog log;
  {
    TSpriteEngine engine;
    auto* a = new TProbe(&engine, log, "a");
    new TProbe(a, log, "a1");
    new TProbe(&engine, log, "b");
    a->Kill();
  }
  EXPECT_EQ(log, (TLog{"free b", "free a", "free a1"}));
}

// An engine without children raises ESpriteError with the index in the message. With children, an
// index out of range raises EListError, and a leaf sprite raises ESpriteError.
TEST_F(SpriteFixture, ItemsRangeErrors) {
  try {
    Engine.Items(3);
    FAIL() << "no error on a sprite without children";
  } catch (const ESpriteError& e) {
    EXPECT_EQ(e.Message(), "Index of the list exceeds the range. (3)");
  }
  auto* a = Probe("a");
  EXPECT_EQ(Engine.Items(0), a);
  EXPECT_THROW(Engine.Items(1), EListError);
  EXPECT_THROW(Engine.Items(-1), EListError);
  EXPECT_THROW(a->Items(0), ESpriteError);
}

// The broad phase uses rectangles, and a shared edge does not count. The asker's HitTest runs
// first, and the partner's runs only if the asker's passes (A>d has no d>A).
TEST_F(SpriteFixture, CollisionVisitsInCreationOrderWithBothHitTests) {
  auto* asker = Probe("A", 0, 0, 10, 10);
  auto* touching = Probe("touch", 10, 0, 10, 10);  // shares only an edge
  auto* b = Probe("b", 9, 9, 10, 10);
  auto* refusesA = Probe("c", 5, 0, 10, 10);
  refusesA->Refuse = "A";
  Probe("d", 0, 5, 10, 10);
  asker->Refuse = "d";
  // e sits at world (5, 5) inside A even though its parent misses. The non-collidable off subtree
  // is never tested.
  auto* parent = Probe("far", 500, 500);  // misses, but its child is visited
  new TProbe(parent, Log, "e", -495, -495, 2, 2);
  auto* off = Probe("off", 0, 0);
  off->Collidable = false;
  new TProbe(off, Log, "hidden", 0, 0);  // in a non-collidable subtree
  (void)touching;
  (void)b;
  Log.clear();
  EXPECT_EQ(asker->Collision(), 2);
  EXPECT_EQ(Engine.HitCount, 2);
  EXPECT_EQ(Log, (TLog{"test A>b", "test b>A", "hit A>b", "test A>c", "test c>A", "test A>d",
                       "test A>e", "test e>A", "hit A>e"}));
}

TEST_F(SpriteFixture, CollisionDoneRules) {
  struct TCase {
    const char* Name;
    std::function<void(TProbe* self, TProbe* other, bool& done)> Handler;
    int Hits;
  };
  // Setting done, killing itself or turning uncollidable stops the search after the first hit.
  // Killing the partner or moving keeps it going, because the partners are still tested against
  // the rectangle taken at the start.
  const TCase cases[] = {
      {"keeps going", [](TProbe*, TProbe*, bool&) {}, 3},
      {"sets done", [](TProbe*, TProbe*, bool& done) { done = true; }, 1},
      {"kills itself", [](TProbe* self, TProbe*, bool&) { self->Kill(); }, 1},
      {"turns uncollidable", [](TProbe* self, TProbe*, bool&) { self->Collidable = false; }, 1},
      {"kills the partner", [](TProbe*, TProbe* other, bool&) { other->Kill(); }, 3},
      {"moves away", [](TProbe* self, TProbe*, bool&) { self->X = 300; }, 3},  // stored rectangle
  };
  for (const TCase& c : cases) {
    TLog log;
    TSpriteEngine engine;
    auto* asker = new TProbe(&engine, log, "A", 0, 0);
    for (const char* n : {"p", "q", "r"}) new TProbe(&engine, log, n, 1, 1);
    // The handler is given the asker, so the rows can act on the sprite doing the search.
    asker->OnHit = [&](TProbe* other, bool& done) { c.Handler(asker, other, done); };
    EXPECT_EQ(asker->Collision(), c.Hits) << c.Name;
    EXPECT_EQ(Only(log, "hit ").size(), static_cast<size_t>(c.Hits)) << c.Name;
  }
}

TEST_F(SpriteFixture, CollisionThatAsksNothing) {
  auto* a = Probe("A");
  Probe("b");
  // A sprite with no parent belongs to no engine.
  TSprite loose(nullptr);  // outside any engine
  EXPECT_EQ(loose.Collision(), 0);
  a->Collidable = false;
  Log.clear();
  EXPECT_EQ(a->Collision(), 0);
  a->Collidable = true;
  a->Kill();
  EXPECT_EQ(a->Collision(), 0);
  EXPECT_TRUE(Log.empty());
  // Kill does nothing without an engine, so IsDead stays false.
  loose.Kill();  // no engine: nothing happens
  EXPECT_FALSE(loose.IsDead);
}

// A sprite made in HandleCollision is not visited by the search that made it, but the next search
// finds it, so the count goes from 1 to 2.
TEST_F(SpriteFixture, SpritesCreatedInHandleCollisionAreNotVisited) {
  auto* a = Probe("A");
  Probe("b");
  a->OnHit = [&](TProbe*, bool&) { Probe("new"); };
  EXPECT_EQ(a->Collision(), 1);
  EXPECT_EQ(a->Collision(), 2);
}

// b's nested search from (300, 300) finds far and far2. The outer search then resumes with c, and
// HitCount ends with the outer search's 2.
TEST_F(SpriteFixture, CollisionAskedFromInsideHandleCollisionKeepsTheOuterSearch) {
  auto* a = Probe("A", 0, 0);
  auto* b = Probe("b", 5, 0);
  Probe("c", 0, 5);
  Probe("far", 300, 300);
  Probe("far2", 305, 300);
  a->OnHit = [&](TProbe* other, bool&) {
    if (other == b) {
      b->X = b->Y = 300;  // b now asks from elsewhere
      EXPECT_EQ(b->Collision(), 2);
    }
  };
  EXPECT_EQ(a->Collision(), 2);
  EXPECT_EQ(Only(Log, "hit A>"), (TLog{"hit A>b", "hit A>c"}));
  EXPECT_EQ(Engine.HitCount, 2);
}

// Looping wraps pos + speed * move modulo the frame count: 3 + 0.5 * 255 = 130.5, which wraps to
// 2.5. Non-looping clamps to 0 to count - 1, and stopping at 0 also zeroes the speed. No frames
// leaves the position at 0.
TEST(ImageSprite, AnimationStep) {
  struct TCase {
    bool Loop;
    int Count;
    double Pos, Speed;
    int Move;
    double WantPos, WantSpeed;
  };
  const TCase cases[] = {
      {true, 4, 5.5, 0, 1, 1.5, 0},     {true, 4, -0.5, 0, 1, 3.5, 0},
      {true, 4, 4, 0, 0, 0, 0},         {true, 4, 0, 0.5, 3, 1.5, 0.5},
      {true, 4, 3, 0.5, 255, 2.5, 0.5},  // 130.5 mod 4
      {true, 4, -9, 0, 1, 3, 0},        {true, 0, 2.5, 1, 1, 0, 1},
      {false, 4, 7, 0, 1, 3, 0},        {false, 4, 2, 1, 1, 3, 1},
      {false, 4, 1, 0.5, 2, 2, 0.5},    {false, 4, -0.25, 0.5, 0, 0, 0},
      {false, 0, 0.5, 0, 1, 0, 0},  // no frames: stops at 0
  };
  for (const TCase& c : cases) {
    TImageSprite s(nullptr);
    s.LoopFrames = c.Loop;
    s.FrameCount = c.Count;
    s.FramePos = c.Pos;
    s.FrameSpeed = c.Speed;
    s.MoveSelf(c.Move);
    EXPECT_DOUBLE_EQ(s.FramePos, c.WantPos) << c.Loop << " " << c.Pos << " " << c.Move;
    EXPECT_DOUBLE_EQ(s.FrameSpeed, c.WantSpeed) << c.Loop << " " << c.Pos;
  }
  TImageSprite s(nullptr);
  s.FirstFrame = 3;
  s.FramePos = 1.99;
  // The drawn frame is FirstFrame plus the truncated position: 3 + 1 = 4.
  EXPECT_EQ(s.DrawFrame(), 4);
}

TEST(ImageSprite, BoundsTruncateTowardZero) {
  TImageSprite s(nullptr);
  s.Width = 5;
  s.Height = 4;
  s.X = -0.9;
  s.Y = 1.9;
  // X -0.9 truncates to 0 and Y 1.9 to 1, so the box is 0 to 5 wide and 1 to 5 high. X -1.5 gives
  // -1 to 4.
  EXPECT_EQ(s.GetBounds(), (TRect{0, 1, 5, 5}));
  s.X = -1.5;
  EXPECT_EQ(s.GetBounds(), (TRect{-1, 1, 4, 5}));
}

namespace {

// A picture collection with one item of two 4 x 2 patterns side by side: pattern 0 has a solid
// left half and transparent right half, pattern 1 is solid.
struct PictureFixture : SpriteFixture {
  // Black is the transparent colour, so the two Key columns of pattern 0 are see-through.
  static constexpr uint32_t Key = 0x000000, Red = 0xFF0000, Blue = 0x0000FF;
  TPictureCollection Pictures;
  TPictureCollectionItem* Item = nullptr;
  void SetUp() override {
    SpriteFixture::SetUp();
    Item = &Pictures.Add();
    Item->SetName("Two");
    Item->Picture.ClassName = "TDIB";
    Item->Picture.Width = 8;
    Item->Picture.Height = 2;
    Item->Picture.BitCount = 24;
    // Each row holds pattern 0 (columns 0 to 3) followed by pattern 1 (columns 4 to 7).
    Item->Picture.Pixels = {Red, Red, Key, Key, Blue, Blue, Blue, Blue,
                            Red, Red, Key, Key, Blue, Blue, Blue, Blue};
    Item->PatternWidth = 4;
    Item->PatternHeight = 2;
    Item->Transparent = true;
    Item->SetTransparentColor(PixelToColor(Key));
    // The item is prepared before any sprite draws it: Initialize, then Restore.
    Pictures.Initialize(true);
    Pictures.Restore();
    // The background fill makes pixels that were not drawn detectable.
    Surface.Fill(0x123456);
  }
  uint32_t At(int x, int y) { return Surface.Row(y)[x]; }
};

}  // namespace

TEST_F(PictureFixture, ImageSpriteDrawsItsFrameCentredOnItsSize) {
  ASSERT_EQ(Item->PatternCount(), 2);
  auto* s = new TImageSprite(&Engine);
  s->Image = Item;
  s->Width = 8;  // 2 wider than the pattern on each side
  s->Height = 2;
  s->X = 10;
  s->Y = 20;
  s->FirstFrame = 0;
  Engine.Draw();
  EXPECT_EQ(Engine.DrawnCount, 1);
  // The 4-wide pattern is offset (8 - 4) / 2 = 2 to the right of X 10.
  EXPECT_EQ(s->DrawRect(), (TRect{12, 20, 20, 22}));
  EXPECT_EQ(At(11, 20), 0x123456u);
  EXPECT_EQ(At(12, 20), Red);
  EXPECT_EQ(At(14, 21), 0x123456u);  // transparent half of pattern 0
  // FramePos 1.5 truncates to frame 1, the all-blue pattern.
  s->FramePos = 1.5;
  Engine.Draw();
  EXPECT_EQ(At(14, 21), Blue);
  s->Width = 1;  // (1 - 4) div 2 = -1, truncated toward zero
  EXPECT_EQ(s->DrawRect().Left, 9);
}

TEST_F(PictureFixture, PixelExactTestIgnoresTransparentPixels) {
  // Builds a 4 x 2 image sprite at x showing the given pattern, with or without the pixel test.
  auto make = [&](double x, int frame, bool exact) {
    auto* s = new TImageSprite(&Engine);
    s->Image = Item;
    s->Width = 4;
    s->Height = 2;
    s->X = x;
    s->FirstFrame = frame;
    s->PixelExact = exact;
    return s;
  };
  auto* a = make(0, 0, true);
  auto* solid = make(3, 1, false);  // overlaps only a's transparent column 3
  // The pixel test belongs to the asker. a sees only its transparent column under solid, while
  // solid's rectangle test passes, so a's Collision finds nothing.
  EXPECT_FALSE(a->HitTest(solid));
  EXPECT_TRUE(solid->HitTest(a));  // not pixel exact
  EXPECT_EQ(a->Collision(), 0);
  solid->X = 1;  // now over a's solid column 1
  EXPECT_TRUE(a->HitTest(solid));
  EXPECT_EQ(a->Collision(), 1);
  solid->X = 4;  // side by side: no overlap at all
  EXPECT_FALSE(a->HitTest(solid));
  // Against a sprite that is not an image sprite, the pixel-exact sprite falls back to rectangles.
  TSprite plain(&Engine);  // not an image sprite: no pixel test
  EXPECT_TRUE(a->HitTest(&plain));
}

TEST_F(PictureFixture, ImageSpriteExIsNeverCulledButHitsWithItsOwnRectangle) {
  auto* ex = new TImageSpriteEx(&Engine);
  ex->Image = Item;
  ex->FirstFrame = 1;
  ex->X = -100;  // entirely off screen, still drawn
  ex->Width = 8;
  ex->Height = 4;
  EXPECT_EQ(ex->Alpha, 255);
  // Bounds are always the whole surface, so the sprite is never culled and always passes the broad
  // phase. Alpha starts opaque.
  EXPECT_EQ(ex->GetBounds(), (TRect{0, 0, 800, 600}));
  Engine.Draw();
  EXPECT_EQ(Engine.DrawnCount, 1);

  ex->X = 100;
  ex->Y = 50;
  Engine.Draw();
  // The 4 x 2 pattern is stretched to the sprite's 8 x 4, covering x 100 to 107.
  EXPECT_EQ(At(100, 50), Blue);  // stretched to 8 x 4
  EXPECT_EQ(At(107, 53), Blue);
  EXPECT_EQ(At(108, 53), 0x123456u);
  ex->Alpha = 128;
  Surface.Fill(0);
  Engine.Draw();
  // Half alpha over black is neither pure blue nor black.
  EXPECT_NE(At(100, 50), Blue);  // blended over black
  EXPECT_NE(At(100, 50), 0u);

  // Broad phase passes for any asker on screen; the narrow phase uses X, Y, Width, Height.
  auto* far = Probe("far", 400, 400);
  auto* near = Probe("near", 105, 52);
  EXPECT_TRUE(OverlapRect(ex->GetBounds(), far->GetBounds()));
  EXPECT_FALSE(ex->HitTest(far));
  EXPECT_TRUE(ex->HitTest(near));
  auto* other = new TImageSpriteEx(&Engine);
  other->X = 108;  // own rectangles touch only
  other->Y = 50;
  other->Width = other->Height = 4;
  // Edges that meet at x 108 do not overlap; moving to 107 gives one shared column.
  EXPECT_FALSE(ex->HitTest(other));
  other->X = 107;
  EXPECT_TRUE(ex->HitTest(other));
}

namespace {
// A display that accepts any mode and ignores presentation, so TDXDraw can run without a window.
struct TNullDisplay : IDisplay {
  bool SetMode(bool) override { return true; }
  void Present(const TDirectDrawSurface&) override {}
  void StoreWindowPlacement() override {}
  void RestoreWindowPlacement() override {}
};
}  // namespace

// The component draws only while attached to an initialised TDXDraw. Initialize gives the engine
// its surface and rectangle; Finalize clears the surface but keeps the rectangle.
TEST(DXSpriteEngine, DrawsOnlyOnAnInitialisedDisplay) {
  TNullDisplay display;
  TDXDraw draw(&display);
  TLog log;
  TDXSpriteEngine component;
  auto* s = new TProbe(component.Engine, log, "s");
  component.Draw();  // no display yet
  component.SetDXDraw(&draw);
  component.Draw();  // not initialised
  EXPECT_TRUE(Only(log, "draw ").empty());
  EXPECT_EQ(component.Engine->Surface(), nullptr);

  draw.Initialize();
  EXPECT_EQ(component.Engine->Surface(), &draw.Surface());
  EXPECT_EQ(component.Engine->SurfaceRect, (TRect{0, 0, 800, 600}));
  EXPECT_EQ(component.Engine->Width, 800);
  component.Draw();
  EXPECT_EQ(Only(log, "draw ").size(), 1u);

  draw.Finalize();
  EXPECT_EQ(component.Engine->Surface(), nullptr);
  EXPECT_EQ(component.Engine->SurfaceRect, (TRect{0, 0, 800, 600}));  // kept
  component.Draw();
  EXPECT_EQ(Only(log, "draw ").size(), 1u);

  // Move and FreeDead run whatever the display does.
  s->Kill();
  // Move and FreeDead do not depend on the display's state.
  component.Move(1);
  EXPECT_EQ(Only(log, "move ").size(), 1u);
  component.FreeDead();
  EXPECT_EQ(component.Engine->SpriteCount, 0);
  // Once the display is destroyed, the component drops its link to it.
  component.OnDisplayDestroyed();
  EXPECT_EQ(component.DXDraw(), nullptr);
}
