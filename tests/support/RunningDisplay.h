#pragma once
// A 320 x 480 display running in a form on the headless host, 32 bits a pixel, with
// an image list bound to it; and pictures made pixel by pixel or read from game/art.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include <vantir/bitmaps/DIB.h>
#include <vantir/display/DXDraws.h>
#include <vantir/framework/Forms.h>
#include <vantir/framework/Graphics.h>
#include <vantir/platform/windows/WindowHost.h>
#include <vantir/platform/headless/HeadlessHost.h>

// The game's committed artwork.
inline const std::filesystem::path kGameArt = std::filesystem::path(VANTIR_SOURCE_DIR) / "game" / "art";

// A 32-bit picture whose pixel (x, y) is colour(x, y), a colour entry 0x00RRGGBB.
inline void MakePicture(TPicture& picture, int32_t width, int32_t height,
                        const std::function<uint32_t(int32_t, int32_t)>& colour) {
  TDIB dib;
  dib.Resize(width, height, 32);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) dib.PutPixel(x, y, colour(x, y));
  picture.SetGraphic(&dib);
}

// The colour entry at (x, y) of a 32-bit picture.
inline uint32_t PicturePixel(const TPicture& picture, int32_t x, int32_t y) {
  const auto& dib = dynamic_cast<const TDIB&>(*picture.Graphic());
  uint32_t v;
  std::memcpy(&v, dib.TopRow() + static_cast<intptr_t>(y) * dib.RowStep() + x * 4, 4);
  return v & 0xFFFFFF;
}

// An item of list named name holding the game's picture of that name.
inline TPictureCollectionItem* AddGamePicture(TDXImageList& list, const std::string& name,
                                              bool transparent, TColor transparentColor) {
  TPictureCollectionItem* item = list.Items()->Add();
  item->SetName(name);
  TDIB dib;
  dib.LoadFromFile((kGameArt / (name + ".bmp")).string());
  item->Picture()->SetGraphic(&dib);
  item->Transparent = transparent;
  item->SetTransparentColor(transparentColor);
  return item;
}

// The game's six pictures, as its image list holds them.
inline void AddGamePictures(TDXImageList& list) {
  AddGamePicture(list, "ball", true, clWhite);
  AddGamePicture(list, "p1", false, clMaroon);
  AddGamePicture(list, "p2", true, 16711808);
  AddGamePicture(list, "p3", true, clRed);
  AddGamePicture(list, "block", false, clRed);
  AddGamePicture(list, "block2", false, 12634304);
}

class RunningDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHost(&host);
    DDrawResetDriver();
    DDrawSetDesktopMode({1024, 768, 32, false});
    form = new TForm(nullptr);
    form->SetBounds(10, 10, 400, 540);
    form->SetClientWidth(320);
    form->SetClientHeight(480);
    draw = new TDXDraw(form);
    draw->SetParent(form);
    draw->SetAlign(alClient);
    list = new TDXImageList(form);
    list->SetDXDraw(draw);
  }
  void TearDown() override {
    delete form;
    DDrawResetDriver();
    SetHost(nullptr);
  }
  void Start() {
    form->Show();
    ASSERT_TRUE(draw->IsInitialized());
    ASSERT_EQ(Back()->Width(), 320);
    ASSERT_EQ(Back()->SurfaceDesc().ddpfPixelFormat.dwRGBBitCount, 32u);
  }
  TDirectDrawSurface* Back() const { return draw->BackSurface(); }
  // The back surface's colour entry at (x, y).
  uint32_t At(int32_t x, int32_t y) const { return Back()->ReadPixel(x, y) & 0xFFFFFF; }
  void ClearBack(uint32_t entry) { Back()->ClearSurface(entry); }

  THeadlessHost host;
  TForm* form = nullptr;
  TDXDraw* draw = nullptr;
  TDXImageList* list = nullptr;
};
