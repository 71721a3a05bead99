// The sprite tree: creation and depth order, the movement pass, collision scans,
// killing and removal, drawing onto a bound surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <vantir/components/DXConsts.h>
#include <vantir/display/DXDraws.h>
#include <vantir/sprites/DXSprite.h>

namespace {

using Log = std::vector<std::string>;

// A sprite that writes what happens to it into a shared log.
class TLogged : public TSprite {
 public:
  // Each sprite keeps a reference to the fixture's log, so the log must outlive every TLogged.
  TLogged(TSprite* parent, std::string name, Log& log) : TSprite(parent), Name(std::move(name)), log_(log) {}
  // The destructor's entry is how the tests read the order in which sprites are freed.
  ~TLogged() override { log_.push_back("free " + Name); }
  void Advance(int32_t MoveCount) override {
    log_.push_back("move " + Name + " " + std::to_string(MoveCount));
    if (OnAdvance) OnAdvance();
  }
  void Render() override { log_.push_back("draw " + Name); }
  void Collide(TSprite* Other, bool& Done) override {
    // The static_cast holds because each scan in these tests meets only TLogged sprites.
    log_.push_back("hit " + Name + ">" + static_cast<TLogged*>(Other)->Name);
    if (OnCollide) OnCollide(Other, Done);
  }
  // Confirms lets a test refuse the confirm stage. The entry records who asked whom, in order.
  bool ConfirmHit(TSprite* Other) override {
    log_.push_back("ask " + Name + ">" + static_cast<TLogged*>(Other)->Name);
    return Confirms;
  }

  std::string Name;
  bool Confirms = true;
  // OnCollide receives Done so a test can end a descent. OnAdvance lets a sprite kill itself or
  // others during MoveAll.
  std::function<void(TSprite*, bool&)> OnCollide;
  std::function<void()> OnAdvance;

 private:
  Log& log_;
};

class SpriteTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // The driver is reset and given the same 32-bit 640 x 480 desktop before any DirectDraw object
    // is made.
    DDrawResetDriver();
    DDrawSetDesktopMode({640, 480, 32, false});
    dd = std::make_unique<TDirectDraw>(nullptr);
    surface = new TDirectDrawSurface(dd.get());
    surface->CreateOffscreen(320, 480);
    root = std::make_unique<TSpriteEngine>(nullptr);
    // Binding sets the root's TargetRect and box from the 320 x 480 surface, as
    // DrawingKeepsToTheTargetRectangle checks.
    root->BindSurface(surface);
  }
  void TearDown() override {
    // The root goes first, then dd, which owns the surface the root is bound to.
    root.reset();
    dd.reset();
    DDrawResetDriver();
  }
  TLogged* Make(const std::string& name, TSprite* parent = nullptr, double x = 0, double y = 0, int32_t w = 10,
                int32_t h = 10) {
    // A null parent means the root, so every sprite made here belongs to the one engine.
    auto* s = new TLogged(parent ? parent : root.get(), name, log);
    s->PosX = x;
    s->PosY = y;
    s->BoxWidth = w;
    s->BoxHeight = h;
    return s;
  }
  // A sprite that has lost its last child reports null lists, which come back here as an empty
  // vector.
  static std::vector<std::string> Names(const TList<TSprite>* list) {
    std::vector<std::string> names;
    if (list)
      for (TSprite* s : *list) names.push_back(static_cast<TLogged*>(s)->Name);
    return names;
  }
  // Swapping hands back the log so far and leaves it empty, so each check sees only what happened
  // since the last Take.
  Log Take() {
    Log taken;
    taken.swap(log);
    return taken;
  }

  Log log;
  std::unique_ptr<TDirectDraw> dd;
  TDirectDrawSurface* surface = nullptr;  // owned by dd
  std::unique_ptr<TSpriteEngine> root;
};

TEST_F(SpriteTree, EqualDepthsDrawTheLastInsertedFirstAndMoveInCreationOrder) {
  TLogged* a = Make("A");
  TLogged* b = Make("B");
  TLogged* c = Make("C");
  for (TLogged* s : {a, b, c}) s->SetDepth(2);
  // ZOrdered, which DrawAll follows, puts the latest insert first among equal depths. Children,
  // which MoveAll follows, keeps creation order.
  EXPECT_EQ(Names(root->ZOrdered()), (Log{"C", "B", "A"}));
  EXPECT_EQ(Names(root->Children()), (Log{"A", "B", "C"}));
  root->MoveAll(16);
  root->DrawAll();
  EXPECT_EQ(Take(), (Log{"move A 16", "move B 16", "move C 16", "draw C", "draw B", "draw A"}));
  EXPECT_EQ(root->DrawnCount(), 3);

  b->SetDepth(2);
  EXPECT_EQ(Names(root->ZOrdered()), (Log{"C", "B", "A"})) << "the same depth does not move it";
  b->SetDepth(3);
  EXPECT_EQ(Names(root->ZOrdered()), (Log{"C", "A", "B"}));
  // Depths compare over the whole int32 range: INT32_MIN, -5 and INT32_MAX order C, B, A.
  a->SetDepth(INT32_MAX);
  c->SetDepth(INT32_MIN);
  b->SetDepth(-5);
  EXPECT_EQ(Names(root->ZOrdered()), (Log{"C", "B", "A"})) << "extreme depths order too";
}

TEST_F(SpriteTree, ChildrenAndTheirLists) {
  TLogged* parent = Make("P", nullptr, 100, 50);
  TLogged* child = Make("c", parent, 5, 7);
  root->PosX = 1000;  // the root's position moves the whole tree
  // Positions add up the chain: 1000 + 100 + 5 = 1105, and 0 + 50 + 7 = 57.
  EXPECT_EQ(child->AbsoluteX(), 1105);
  EXPECT_EQ(child->AbsoluteY(), 57);
  EXPECT_EQ(child->OwnerEngine(), root.get());
  EXPECT_EQ(child->ParentSprite(), parent);
  EXPECT_EQ(root->SpriteCount(), 2);
  try {
    // With one child, index 1 is out of range. After the child is freed, the lists are null and
    // ChildAt(0) is caught as ESpriteError.
    parent->ChildAt(1);
    FAIL();
  } catch (const EListError& e) {
    EXPECT_STREQ(e.what(), "リストのインデックスが範囲を超えています (1)");
  }

  delete child;
  EXPECT_EQ(parent->ChildCount(), 0);
  EXPECT_EQ(parent->Children(), nullptr);
  EXPECT_EQ(parent->ZOrdered(), nullptr);
  try {
    parent->ChildAt(0);
    FAIL();
  } catch (const ESpriteError& e) {
    EXPECT_STREQ(e.what(), "リストのインデックスが範囲を超えています (0)");
  }
  EXPECT_EQ(root->SpriteCount(), 1);

  // Sprites made through a class reference, then freed with their parent, the last first.
  const TSpriteClass cls = SpriteClassOf<TImageSprite>();
  TSprite* made = cls.Create(parent);
  EXPECT_EQ(made->ClassName(), "TImageSprite");
  Make("d", parent);
  Take();
  // `made` is not a TLogged and writes nothing, so only "free d" is logged. The count falls back
  // to 1, the parent alone.
  parent->ClearSprites();
  EXPECT_EQ(Take(), (Log{"free d"}));
  EXPECT_EQ(root->SpriteCount(), 1);
}

TEST_F(SpriteTree, SwitchedOffSubtreesAreNotMovedDrawnOrScanned) {
  TLogged* still = Make("still");
  Make("under-still", still);
  TLogged* hidden = Make("hidden");
  Make("under-hidden", hidden);
  TLogged* ghost = Make("ghost");
  Make("under-ghost", ghost);
  TLogged* scanner = Make("S", nullptr, 0, 0, 10, 10);
  still->CanMove = false;
  hidden->IsShown = false;
  ghost->CanCollide = false;
  root->MoveAll(1);
  root->DrawAll();
  scanner->CheckCollision();
  const Log seen = Take();
  // Switched off still and hidden sprites are still hit, and a hidden one still moves; each switch
  // silences only its own pass, children included.
  for (const char* absent : {"move still 1", "move under-still 1", "draw hidden", "draw under-hidden",
                             "hit S>ghost", "hit S>under-ghost"})
    EXPECT_EQ(std::count(seen.begin(), seen.end(), absent), 0) << absent;
  for (const char* present : {"move hidden 1", "draw still", "draw under-still", "hit S>still", "hit S>under-hidden"})
    EXPECT_EQ(std::count(seen.begin(), seen.end(), present), 1) << present;
}

TEST_F(SpriteTree, ScansFindOverlapsButNotTouches) {
  TLogged* s = Make("S", nullptr, 100, 100, 20, 20);
  struct Case {
    double x, y;
    bool hit;
  } cases[] = {{80, 100, false}, {120, 100, false}, {100, 80, false}, {100, 120, false},
               {81, 81, true},   {119, 119, true},  {100, 100, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    TLogged* t = Make("T", nullptr, c.x, c.y, 20, 20);
    Take();
    EXPECT_EQ(s->CheckCollision(), c.hit ? 1 : 0);
    // Both sprites are asked in turn, but only the scanner's Collide is logged.
    EXPECT_EQ(Take(), c.hit ? (Log{"ask S>T", "ask T>S", "hit S>T"}) : Log{});
    delete t;
  }
  // The root keeps the last scanner and its rectangle after the scan.
  EXPECT_EQ(root->ScanSprite(), s);
  EXPECT_EQ(root->ScanRect(), (RECT{100, 100, 120, 120}));

  // The confirm stage: the scanner asks first; a refusal ends it.
  TLogged* t = Make("T", nullptr, 100, 100, 20, 20);
  s->Confirms = false;
  Take();
  EXPECT_EQ(s->CheckCollision(), 0);
  EXPECT_EQ(Take(), (Log{"ask S>T"}));
  s->Confirms = true;
  // When the other sprite refuses, both have been asked and no hit is logged.
  t->Confirms = false;
  EXPECT_EQ(s->CheckCollision(), 0);
  EXPECT_EQ(Take(), (Log{"ask S>T", "ask T>S"}));
}

TEST_F(SpriteTree, DoneStopsOnlyTheDescentAndTheScanCoversTheScannersOwnSubtree) {
  TLogged* s = Make("S", nullptr, 0, 0, 50, 50);
  TLogged* own = Make("own", s, 0, 0, 10, 10);
  TLogged* a = Make("A", nullptr, 0, 0, 10, 10);
  Make("a1", a, 0, 0, 10, 10);
  Make("B", nullptr, 0, 0, 10, 10);
  s->OnCollide = [](TSprite* other, bool& done) {
    if (static_cast<TLogged*>(other)->Name == "A") done = true;
  };
  Take();
  // The scan covers S's own child first, then the top level. Done on A skips A's child a1, yet B
  // is still scanned: 3 hits.
  EXPECT_EQ(s->CheckCollision(), 3);
  EXPECT_EQ(Take(), (Log{"ask S>own", "ask own>S", "hit S>own", "ask S>A", "ask A>S", "hit S>A", "ask S>B",
                         "ask B>S", "hit S>B"}));
  EXPECT_EQ(root->HitCount(), 3);
  EXPECT_TRUE(root->ScanDone());

  // A scanner that kills itself ends the descent too; dead sprites do not scan.
  s->OnCollide = [s](TSprite*, bool&) { s->Kill(); };
  own->CanCollide = false;
  // With own switched off, S hits A and kills itself, which skips a1; B at the top level still
  // counts.
  EXPECT_EQ(s->CheckCollision(), 2) << "A, then B at the top level";
  EXPECT_EQ(s->CheckCollision(), 0);
  EXPECT_EQ(root->CheckCollision(), 0) << "the root scans nothing";
}

TEST_F(SpriteTree, KilledSpritesLiveUntilRemoveDead) {
  Make("A");
  TLogged* b = Make("B");
  Make("b1", b);
  TLogged* c = Make("C");
  // Killed in this frame: still moved, drawn and hit until the frame's RemoveDead.
  TLogged* killer = Make("K", nullptr, 0, 0, 10, 10);
  killer->OnCollide = [](TSprite* other, bool&) { other->Kill(); };
  c->Kill();
  c->Kill();
  root->Kill();
  EXPECT_EQ(root->Doomed().size(), 1u) << "twice, or the root: nothing more";
  EXPECT_TRUE(c->IsDead());
  Take();
  root->MoveAll(1);
  root->DrawAll();
  // The killer kills each sprite it hits. C, already dead, is hit all the same.
  EXPECT_EQ(killer->CheckCollision(), 4) << "A, B, b1 and the dead C";
  EXPECT_EQ(root->SpriteCount(), 5);
  const Log seen = Take();
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "move C 1"), 1);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "draw C"), 1);

  // The last killed goes first.
  root->RemoveDead();
  // Doomed holds C, then A, B and b1 in scan order, and removal runs backwards.
  EXPECT_EQ(Take(), (Log{"free b1", "free B", "free A", "free C"}));
  EXPECT_EQ(root->SpriteCount(), 1);
  EXPECT_TRUE(root->Doomed().empty());
  EXPECT_EQ(Names(root->Children()), (Log{"K"}));

  // Killed while the movement pass runs: the pass goes on over it and its children.
  TLogged* f = Make("F");
  Make("f1", f);
  TLogged* g = Make("G");
  f->OnAdvance = [f] { f->Kill(); };
  g->OnAdvance = [g, f] { g->Kill(), f->Kill(); };
  Take();
  root->MoveAll(2);
  EXPECT_EQ(Take(), (Log{"move K 2", "move F 2", "move f1 2", "move G 2"}));
  EXPECT_EQ(root->SpriteCount(), 4);
  root->RemoveDead();
  // The kills come as F, G, then F again, which adds nothing. Reversed, that is G then F, and f1
  // goes with its parent.
  EXPECT_EQ(Take(), (Log{"free G", "free F", "free f1"}));

  // A parent killed after its child takes the child with it.
  TLogged* e = Make("E");
  Make("e1", e)->Kill();
  e->Kill();
  root->RemoveDead();
  // Freeing E frees its child e1. e1's own entry is dropped without a second free.
  EXPECT_EQ(Take(), (Log{"free E", "free e1"}));
  EXPECT_TRUE(root->Doomed().empty());

  // A killed sprite freed outright leaves the list.
  TLogged* d = Make("D");
  d->Kill();
  // Deleting a doomed sprite takes it off the Doomed list, leaving RemoveDead nothing to free.
  delete d;
  EXPECT_TRUE(root->Doomed().empty());
}

TEST_F(SpriteTree, DrawingKeepsToTheTargetRectangle) {
  EXPECT_EQ(root->TargetRect(), (RECT{0, 0, 320, 480}));
  EXPECT_EQ(root->BoxWidth, 320);
  // out spans -64..0 and only touches the left edge, so it is skipped. in spans -63..1 and is
  // drawn. child-of-out sits at -64 + 70 = 6 and is drawn though its parent is not. below starts
  // on the bottom edge.
  TLogged* outside = Make("out", nullptr, -64, 0, 64, 16);
  Make("in", nullptr, -63, 0, 64, 16);
  Make("child-of-out", outside, 70, 0, 64, 16);
  Make("below", nullptr, 0, 480, 64, 16);
  root->DrawAll();
  EXPECT_EQ(Take(), (Log{"draw in", "draw child-of-out"}));
  EXPECT_EQ(root->DrawnCount(), 2);

  // Unbound: the rectangle stays, the surface goes.
  root->BindSurface(nullptr);
  EXPECT_EQ(root->TargetSurface(), nullptr);
  EXPECT_EQ(root->TargetRect(), (RECT{0, 0, 320, 480}));
}

TEST(Sprites, ARootlessSpriteAndFarAwayPositions) {
  TSprite lone(nullptr);
  // A sprite without a parent has no engine. Kill leaves it alive, and it scans nothing.
  lone.Kill();
  EXPECT_FALSE(lone.IsDead());
  EXPECT_EQ(lone.CheckCollision(), 0);
  lone.PosX = 1e300;
  lone.PosY = -1e300;
  lone.BoxWidth = 100;
  // Positions beyond int32 clamp to INT32_MAX and INT32_MIN, and adding the width 100 to INT32_MAX
  // stays there.
  EXPECT_EQ(lone.GetBounds(), (RECT{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN}));
  // Sharing only the edge x = 10 is no overlap; one corner pixel in common is.
  EXPECT_FALSE(RectsOverlap(RECT{0, 0, 10, 10}, RECT{10, 0, 20, 10}));
  EXPECT_TRUE(RectsOverlap(RECT{0, 0, 10, 10}, RECT{9, 9, 20, 20}));
}

}  // namespace
