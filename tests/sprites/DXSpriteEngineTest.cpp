// The sprite engine component on a display of the headless host, and the game's
// pictures drawn through image sprites, from a stored form.
#include <gtest/gtest.h>

#include <string>

#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/StoredForms.h>
#include <vantir/sprites/DXSprite.h>
#include "tests/support/RunningDisplay.h"

namespace {

class DXSpriteEngine : public RunningDisplay {
 protected:
  void SetUp() override {
    RunningDisplay::SetUp();
    engine = new TDXSpriteEngine(form);
  }
  TImageSprite* Sprite(const char* picture, double x, double y) {
    auto* s = new TImageSprite(engine->SpriteTree());
    s->ImageItem = list->Items()->FindByName(picture);
    s->PosX = x;
    s->PosY = y;
    s->BoxWidth = s->ImageItem->Width();
    s->BoxHeight = s->ImageItem->Height();
    return s;
  }
  TDXSpriteEngine* engine = nullptr;
};

TEST_F(DXSpriteEngine, DrawsOnlyWhileBoundToARunningDisplay) {
  AddGamePictures(*list);
  Sprite("ball", 10, 10);
  TSpriteEngine* tree = engine->SpriteTree();
  engine->DrawAll();
  EXPECT_EQ(tree->DrawnCount(), 0) << "no display";

  engine->SetDXDraw(draw);
  engine->DrawAll();
  EXPECT_EQ(tree->TargetSurface(), nullptr) << "the display does not run yet";
  EXPECT_EQ(tree->DrawnCount(), 0);

  Start();
  EXPECT_EQ(tree->TargetSurface(), Back());
  EXPECT_EQ(tree->TargetRect(), (RECT{0, 0, 320, 480}));
  engine->DrawAll();
  EXPECT_EQ(tree->DrawnCount(), 1);

  draw->FinalizeDisplay();
  EXPECT_EQ(tree->TargetSurface(), nullptr);
  tree->DrawAll();  // straight on the tree: a bound rectangle, but no surface to draw on
  engine->DrawAll();
  EXPECT_EQ(tree->DrawnCount(), 1) << "the component did not draw";

  draw->InitializeDisplay();
  EXPECT_EQ(tree->TargetSurface(), Back());
  // Leaving a running display unbinds; joining one binds at once.
  engine->SetDXDraw(nullptr);
  EXPECT_EQ(tree->TargetSurface(), nullptr);
  engine->SetDXDraw(draw);
  EXPECT_EQ(tree->TargetSurface(), Back());
  // A back surface made anew at another size is followed.
  draw->SetAutoSize(false);
  draw->SetSurfaceWidth(200);
  EXPECT_EQ(tree->TargetRect(), (RECT{0, 0, 200, 480}));

  delete draw;
  draw = nullptr;
  EXPECT_EQ(engine->DXDraw(), nullptr);
  EXPECT_EQ(tree->TargetSurface(), nullptr);
}

TEST_F(DXSpriteEngine, FreeingTheEngineFreesItsSprites) {
  AddGamePictures(*list);
  engine->SetDXDraw(draw);
  Start();
  for (int i = 0; i < 5; ++i) Sprite("block", i * 10, 0)->Kill();
  Sprite("ball", 0, 0);
  EXPECT_EQ(engine->SpriteTree()->SpriteCount(), 6);
  delete engine;  // under AddressSanitizer: nothing leaks, nothing is freed twice
  engine = nullptr;
}

// The game's main form as far as pictures and sprites go.
class TSceneForm : public TForm {
  VANTIR_CLASS(TSceneForm)
 public:
  using TForm::TForm;
  TDXDraw* DXDraw = nullptr;
  TDXSpriteEngine* DXSpriteEngine = nullptr;
  TDXImageList* ImageList = nullptr;
};

}  // namespace

VANTIR_DEFINE_CLASS(TSceneForm, TForm, [](auto& c) {
  c.Field("DXDraw", &TSceneForm::DXDraw);
  c.Field("DXSpriteEngine", &TSceneForm::DXSpriteEngine);
  c.Field("ImageList", &TSceneForm::ImageList);
})

namespace {

std::string Indented(const std::string& text, const std::string& by) {
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    out += by + text.substr(start, end - start) + "\n";
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return out;
}

TEST(GameScene, TheStoredPicturesDrawThroughSpritesWhereTheyShould) {
  THeadlessHost host;
  SetHost(&host);
  DDrawResetDriver();
  DDrawSetDesktopMode({1024, 768, 32, false});
  // The image list as the game's form stores it, with the display and the engine.
  std::string pictures;
  {
    TDXImageList stored(nullptr);
    stored.SetName("ImageList");
    AddGamePictures(stored);
    pictures = WriteComponentText(&stored);
  }
  pictures.insert(pictures.find('\n') + 1, "  DXDraw = DXDraw\n");
  const std::string text =
      "object SceneForm: TSceneForm\n"
      "  ClientHeight = 480\n"
      "  ClientWidth = 320\n"
      "  object DXDraw: TDXDraw\n"
      "    Left = 0\n    Top = 0\n    Width = 320\n    Height = 480\n"
      "    Align = alClient\n"
      "  end\n"
      "  object DXSpriteEngine: TDXSpriteEngine\n"
      "    DXDraw = DXDraw\n"
      "  end\n" +
      Indented(pictures, "  ") + "end\n";
  {
    auto* form = new TSceneForm(nullptr);
    ReadComponentText(form, text);
    ASSERT_NE(form->ImageList, nullptr);
    ASSERT_EQ(form->DXSpriteEngine->DXDraw(), form->DXDraw);
    form->Show();
    TDXDraw* display = form->DXDraw;
    ASSERT_TRUE(display->IsInitialized());
    TDirectDrawSurface* back = display->BackSurface();
    ASSERT_EQ(back->Width(), 320);
    TPictureCollection* items = form->ImageList->Items();
    ASSERT_EQ(items->FindByName("p2")->PatternTotal(), 1);

    // Paddle, ball and blocks as the game places them, drawn in depth order.
    TSpriteEngine* root = form->DXSpriteEngine->SpriteTree();
    struct Placed {
      const char* name;
      double x, y;
      int32_t depth;
    } placed[] = {{"p1", 128, 450, 2}, {"ball", 158, 400, 2}, {"block", 20, 100, 2}, {"block2", 200, 300, 2},
                  {"p3", 30, 200, 1}, {"p2", 30, 200, 3}};
    for (const Placed& p : placed) {
      auto* s = new TImageSprite(root);
      s->ImageItem = items->FindByName(p.name);
      s->PosX = p.x;
      s->PosY = p.y;
      s->SetDepth(p.depth);
      s->BoxWidth = s->ImageItem->Width();
      s->BoxHeight = s->ImageItem->Height();
    }
    back->ClearSurface(0x00345678);
    form->DXSpriteEngine->DrawAll();
    EXPECT_EQ(root->DrawnCount(), 6);
    auto at = [&](int32_t x, int32_t y) { return back->ReadPixel(x, y) & 0xFFFFFF; };
    auto own = [&](const char* name, int32_t x, int32_t y) {
      return PicturePixel(*items->FindByName(name)->Picture(), x, y);
    };
    // Opaque pictures come out whole, keyed colours included.
    EXPECT_EQ(at(128, 450), own("p1", 0, 0));
    EXPECT_EQ(at(128 + 63, 450 + 15), own("p1", 63, 15));
    EXPECT_EQ(at(20 + 30, 100 + 8), own("block", 30, 8));
    EXPECT_EQ(at(200, 300), own("block2", 0, 0));
    // The ball's white corners let the background through, its middle does not.
    EXPECT_EQ(at(158, 400), 0x345678u);
    EXPECT_EQ(at(158 + 16, 400 + 16), own("ball", 16, 16));
    // p2 lies above p3: its keyed top row shows p3 beneath, its other rows hide it.
    EXPECT_EQ(at(30 + 5, 200), own("p3", 5, 0) == ColorToEntry(clRed) ? 0x345678u : own("p3", 5, 0));
    EXPECT_EQ(at(30 + 5, 200 + 3), own("p2", 5, 3));
    int wrong = 0;
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 64; ++x) {
        uint32_t expected = own("p2", x, y);
        if (expected == ColorToEntry(16711808)) {
          expected = own("p3", x, y);
          if (expected == ColorToEntry(clRed)) expected = 0x345678;
        }
        if (at(30 + x, 200 + y) != expected && ++wrong < 4) ADD_FAILURE() << x << "," << y;
      }
    FreeComponent(form);
  }
  DDrawResetDriver();
  SetHost(nullptr);
}

}  // namespace
