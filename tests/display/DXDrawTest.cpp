/*
 * Tests for the TDXDraw display control, run on a headless host whose DirectDraw driver is shaped
 * by the DDraw* hooks. The fixture builds a form with a 320x480 client area and a client-aligned
 * display, then writes each display event, and each notice sent to targets registered through
 * Target(), into one log. The tests start, stop, restore and resize the display and then check the
 * log order, the surfaces, the driver chosen and the screen pixels read back through
 * ScreenPixelAt. The headless host's foreground and screen format are changed to cover palettes
 * and full-screen switching.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include <vantir/components/DXConsts.h>
#include <vantir/display/DXDraws.h>
#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/Forms.h>
#include <vantir/framework/StoredForms.h>
#include <vantir/platform/windows/Screen.h>
#include <vantir/platform/windows/WinUser.h>
#include <vantir/platform/windows/WindowHost.h>
#include <vantir/platform/headless/HeadlessHost.h>
#include "tests/support/ScreenPixels.h"
#include "tests/support/StoredGameForm.h"

namespace {

// The array order must match the order of TDisplayNotice, and n must be one of the eight notices.
const char* NoticeName(TDisplayNotice n) {
  static const char* names[] = {"dnDestroying",   "dnInitializing",      "dnInitialized",
                                "dnSurfaceInitialized", "dnFinalizing", "dnSurfaceFinalizing",
                                "dnRestored",     "dnSurfaceSized"};
  return names[n];
}

// A form holding a display, on a headless screen; the log collects the display's events
// and the notices of the targets registered through Target().
// The text of the error a start raises; empty when the display starts.
std::string StartError(TCustomDXDraw& display) {
  // A failed start shows up as an EDXDrawError; any other exception passes through to the test.
  try {
    display.InitializeDisplay();
  } catch (const EDXDrawError& e) {
    return e.what();
  }
  return std::string();
}

// The host is installed before any window exists, and it is removed only after the form is
// deleted. DDrawResetDriver brings back the default driver at both ends, so settings made by one
// test never reach the next.
class DXDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHost(&host);
    DDrawResetDriver();
    form = new TForm(nullptr);
    form->SetBounds(10, 10, 400, 540);
    // The display is aligned to the client area, so this 320x480 size becomes the windowed surface
    // size the tests expect.
    form->SetClientWidth(320);
    form->SetClientHeight(480);
    draw = new TDXDraw(form);
    draw->SetParent(form);
    draw->SetAlign(alClient);
    LogEvents();
  }
  void TearDown() override {
    // Tests that delete the form themselves set it to null, and then this delete does nothing.
    delete form;
    DDrawResetDriver();
    SetHost(nullptr);
  }

  void LogEvents() {
    // Each handler keeps its own literal name, so one factory serves every event.
    auto event = [this](const char* name) {
      return [this, name](TObject*) { log.push_back(name); };
    };
    draw->OnInitializing = event("OnInitializing");
    draw->OnInitialize = event("OnInitialize");
    draw->OnInitializeSurface = event("OnInitializeSurface");
    draw->OnRestoreSurface = event("OnRestoreSurface");
    draw->OnFinalizeSurface = event("OnFinalizeSurface");
    draw->OnFinalize = event("OnFinalize");
  }
  // A component registered as a target whose notices go to the log, prefixed.
  TComponent* Target(const std::string& prefix = "") {
    // The target is owned by the form. The callback takes prefix by value, so it stays valid after
    // Target returns.
    auto* c = new TComponent(form);
    draw->AddNotifyTarget(
        [this, prefix](TCustomDXDraw*, TDisplayNotice n) { log.push_back(prefix + NoticeName(n)); },
        c);
    return c;
  }
  void PumpMessages() {
    // Drains the queue so that activation changes made through the host reach the form before the
    // next check.
    MSG m;
    while (PeekMessageA(m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(m);
  }
  void Start() {
    // Showing the form is what starts the display. Because this is a void helper, a failed ASSERT
    // leaves only the helper and the test carries on.
    form->Show();
    ASSERT_TRUE(draw->IsInitialized());
  }
  // The colour the screen shows at a point of the display control.
  COLORREF At(int x, int y) {
    const POINT p = draw->ClientToScreen(POINT{x, y});
    const uint32_t pixel = ScreenPixelAt(p.x, p.y);
    // The screen pixel is read as 0x00RRGGBB and repacked with RGB, so 0xFF0000 compares equal to
    // RGB(255,0,0).
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
  }
  // Fills part of the back surface with a colour.
  void Fill(const RECT& r, TColor color) {
    TDirectDrawSurface* back = draw->BackSurface();
    DDBLTFX fx{};
    fx.dwSize = sizeof(fx);
    // MatchColor turns the TColor into the back surface's own pixel value, which the colour-fill
    // blit writes as it stands.
    fx.dwFillColor = back->MatchColor(color);
    // Blt takes a non-const destination, so the rectangle is copied.
    RECT dest = r;
    ASSERT_EQ(back->ISurface()->Blt(&dest, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
  }

  THeadlessHost host;
  TForm* form = nullptr;
  TDXDraw* draw = nullptr;
  std::vector<std::string> log;
};

using Strings = std::vector<std::string>;

TEST_F(DXDrawTest, EffectiveOptionsAndTheDriverTheyChoose) {
  // Each case gives the options set, the set left after the display filters them, and whether the
  // flipping driver should be chosen. For example, {doFlip} alone filters to nothing, because
  // flipping needs full screen.
  struct Case {
    TDXDrawOptions options;
    TDXDrawOptions effective;
    bool flip;
  } cases[] = {
      // The stored defaults: windowed, waiting for the blank, centred.
      {{doAllowReboot, doWaitVBlank, doCenter, doRetainedMode, doHardware, doSelectDriver},
       {doWaitVBlank, doCenter},
       false},
      // Flipping needs full screen.
      {{doFlip}, {}, false},
      {{doNoWindowChange, doAllowPalette256, doAllowReboot, doStretch}, {doStretch}, false},
      // Surfaces in system memory cannot flip.
      {{doFullScreen, doSystemMemory, doFlip}, {doFullScreen, doSystemMemory}, false},
      {{doFullScreen, doFlip, doAllowReboot}, {doFullScreen, doFlip, doAllowReboot}, true},
      // The hardware 3-D set-up is accepted, and never claims hardware.
      {{doFullScreen, doFlip, do3D, doHardware, doZBuffer, doRetainedMode},
       {doFullScreen, doFlip, do3D, doZBuffer, doRetainedMode},
       true},
      {{doHardware, doZBuffer, doSelectDriver}, {}, false},
  };
  for (const Case& c : cases) {
    // The trace names the options bits, so a failure points to its case.
    SCOPED_TRACE(c.options.Bits());
    draw->SetOptions(c.options);
    EXPECT_EQ(draw->EffectiveOptions().Bits(), c.effective.Bits());
    draw->InitializeDisplay();
    ASSERT_TRUE(draw->IsInitialized());
    EXPECT_EQ(dynamic_cast<TDXDrawDriverFlip*>(draw->Driver()) != nullptr, c.flip);
    EXPECT_EQ(dynamic_cast<TDXDrawDriverBlt*>(draw->Driver()) != nullptr, !c.flip);
    EXPECT_TRUE(draw->IsDrawable());
    if (c.effective.Contains(doFullScreen)) {
      // No mode was set, so going full screen uses 640x480 at 8 bits.
      EXPECT_EQ(DDrawCurrentMode(), (TDisplayModeInfo{640, 480, 8, false}));
    }
    if (c.flip) {
      // Flipping, the back buffer is the mode's size.
      EXPECT_EQ(draw->SurfaceWidth(), 640);
      EXPECT_EQ(draw->SurfaceHeight(), 480);
    } else if (c.effective.Contains(doFullScreen)) {
      // The form covers the screen, and the control aligned to it takes its size.
      EXPECT_EQ(draw->SurfaceWidth(), GetScreenWidth());
      EXPECT_EQ(draw->SurfaceHeight(), GetScreenHeight());
    } else {
      EXPECT_EQ(draw->SurfaceWidth(), 320);
      EXPECT_EQ(draw->SurfaceHeight(), 480);
    }
    // Each case is stopped and checked to be empty, so the next case starts from nothing.
    draw->FinalizeDisplay();
    EXPECT_EQ(draw->DDraw(), nullptr);
    EXPECT_EQ(draw->BackSurface(), nullptr);
  }
}

TEST_F(DXDrawTest, OnlyHowItPresentsFollowsOptionsWhileRunning) {
  draw->SetOptions({doWaitVBlank, doCenter});
  Start();
  // While running, only the way frames are presented follows the new set. Of these options only
  // doStretch takes effect, and the driver stays the copying one.
  draw->SetOptions({doFullScreen, doFlip, doSystemMemory, doStretch, doHardware, doRetainedMode});
  EXPECT_EQ(draw->EffectiveOptions().Bits(), TDXDrawOptions{doStretch}.Bits());
  EXPECT_TRUE(dynamic_cast<TDXDrawDriverBlt*>(draw->Driver()));
  // Once stopped the display takes the options as they stand.
  draw->FinalizeDisplay();
  // Once stopped, the same set is filtered afresh. doFlip goes because of doSystemMemory, and
  // doHardware and doRetainedMode go as in the table above.
  EXPECT_EQ(draw->EffectiveOptions().Bits(),
            (TDXDrawOptions{doFullScreen, doSystemMemory, doStretch}).Bits());
}

TEST_F(DXDrawTest, CentredOrStretchedIntoTheControl) {
  // Auto size is off, so the surface keeps 160x120 inside the 320x480 control instead of taking
  // the control's size.
  draw->SetAutoSize(false);
  draw->SetSurfaceWidth(160);
  draw->SetSurfaceHeight(120);
  draw->SetOptions({doCenter});
  Start();
  ASSERT_EQ(draw->BackSurface()->Width(), 160);
  Fill(RECT{0, 0, 160, 120}, clBlue);
  Fill(RECT{0, 0, 10, 10}, clRed);
  draw->Present();
  // Centred means offset ((320-160)/2, (480-120)/2) = (80,180). The 10x10 red corner therefore
  // covers control pixels 80..89 by 180..189, and the blue fill reaches (239,299).
  EXPECT_EQ(At(80, 180), RGB(255, 0, 0));
  EXPECT_EQ(At(89, 189), RGB(255, 0, 0));
  EXPECT_EQ(At(90, 190), RGB(0, 0, 255));
  EXPECT_EQ(At(239, 299), RGB(0, 0, 255));
  EXPECT_EQ(At(79, 180), RGB(0, 0, 0)) << "cleared when the display started";
  EXPECT_EQ(At(240, 300), RGB(0, 0, 0));

  // Stretching scales 2x across and 4x down, so the red 10x10 corner covers 20x40 control pixels,
  // 0..19 by 0..39.
  draw->SetOptions({doStretch});
  draw->Present();
  EXPECT_EQ(At(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(At(19, 39), RGB(255, 0, 0));
  EXPECT_EQ(At(20, 40), RGB(0, 0, 255));
  EXPECT_EQ(At(319, 479), RGB(0, 0, 255));

  // Neither: at the control's origin, at the surface's size.
  draw->SetOptions({});
  Fill(RECT{0, 0, 160, 120}, clLime);
  draw->Present();
  EXPECT_EQ(At(159, 119), RGB(0, 255, 0));
  // Without either option nothing clears the rest of the control, so column 160 still shows the
  // stretched blue frame.
  EXPECT_EQ(At(160, 119), RGB(0, 0, 255)) << "left from the stretched frame";
}

// The new window may come at the old one's address, so whether it was made anew is
// seen in its messages, and the clipper is first pointed elsewhere: it must be pointed
// at the new window, not merely left as it was.
TEST_F(DXDrawTest, AWindowMadeAnewIsClippedToAgain) {
  Start();
  Strings messages;
  // The wrapper records WM_DESTROY and WM_CREATE and passes every message on. It is taken off
  // again after RecreateWnd, so nothing calls it after `messages` goes out of scope.
  const TWndMethod own = draw->WindowProc;
  draw->WindowProc = [&](TMessage& m) {
    if (m.Msg == WM_DESTROY) messages.push_back("WM_DESTROY");
    if (m.Msg == WM_CREATE) messages.push_back("WM_CREATE");
    own(m);
  };
  draw->Clipper()->SetHandle(form->Handle());
  draw->RecreateWnd();
  draw->WindowProc = own;
  ASSERT_EQ(messages, (Strings{"WM_DESTROY", "WM_CREATE"}));
  HWND clipped = nullptr;
  draw->Clipper()->IDDClipper()->GetHWnd(&clipped);
  // The clipper was pointed at the form beforehand, so a match with the recreated handle shows
  // that it was pointed at the new window again.
  EXPECT_EQ(clipped, draw->Handle());
  Fill(RECT{0, 0, 320, 480}, clRed);
  draw->Present();
  EXPECT_EQ(At(160, 240), RGB(255, 0, 0));
}

TEST_F(DXDrawTest, CentringASurfaceLargerThanTheControl) {
  draw->SetAutoSize(false);
  draw->SetSurfaceWidth(323);
  draw->SetSurfaceHeight(480);
  draw->SetOptions({doCenter});
  Start();
  Fill(RECT{0, 0, 323, 480}, clBlue);
  // The red line covers surface column 1 only, so it shows where the -1 offset places the surface.
  Fill(RECT{1, 0, 2, 480}, clRed);
  draw->Present();
  // (320 - 323) / 2 truncates to -1: the surface's column 1 lands on column 0.
  EXPECT_EQ(At(0, 10), RGB(255, 0, 0));
  // Control column 1 shows surface column 2, which is blue.
  EXPECT_EQ(At(1, 10), RGB(0, 0, 255));
}

TEST_F(DXDrawTest, StartsWhenItsFormIsFirstShownAndNotDrawableBefore) {
  EXPECT_FALSE(draw->IsDrawable());
  // Before any start there are no surfaces, and Present returns without doing anything.
  draw->Present();  // nothing to present: no fault
  EXPECT_FALSE(draw->IsInitialized());
  form->Show();
  EXPECT_TRUE(draw->IsInitialized());
  EXPECT_TRUE(draw->IsDrawable());
  // Shown again after a stop: it was asked once, it does not start again by itself.
  draw->FinalizeDisplay();
  form->Hide();
  form->Show();
  EXPECT_FALSE(draw->IsInitialized());
}

TEST_F(DXDrawTest, NotDrawableWhileStartingStoppingOrRestoring) {
  std::vector<bool> drawable;
  // The probe records IsDrawable at each event. Further down, the target adds an entry only on
  // dnInitializing.
  auto probe = [&](TObject*) { drawable.push_back(draw->IsDrawable()); };
  draw->OnInitializing = probe;
  draw->OnInitialize = probe;
  draw->OnInitializeSurface = probe;
  draw->OnRestoreSurface = probe;
  draw->OnFinalizeSurface = probe;
  draw->OnFinalize = probe;
  auto* target = new TComponent(form);
  draw->AddNotifyTarget(
      [&](TCustomDXDraw*, TDisplayNotice n) {
        if (n == dnInitializing) drawable.push_back(draw->IsDrawable());
      },
      target);
  Start();
  EXPECT_TRUE(draw->IsDrawable());
  draw->RestoreDisplay();
  draw->FinalizeDisplay();
  // The surfaces exist from OnInitialize on; the restore that ends the start is busy.
  EXPECT_EQ(drawable, (std::vector<bool>{false, false, true, true, false, false, false, false}));
}

TEST_F(DXDrawTest, OrderOfNoticesAndEvents) {
  // A target registered on a stopped display still gets dnSurfaceSized at once.
  Target();
  EXPECT_EQ(log, Strings{"dnSurfaceSized"});
  log.clear();

  Start();
  // At start each notice comes before its event: dnInitialized before OnInitialize, and
  // dnSurfaceInitialized before OnInitializeSurface.
  EXPECT_EQ(log, (Strings{"OnInitializing", "dnInitializing", "dnSurfaceSized", "dnInitialized",
                          "OnInitialize", "dnSurfaceInitialized", "OnInitializeSurface",
                          "dnRestored", "OnRestoreSurface"}));
  log.clear();

  draw->RestoreDisplay();
  EXPECT_EQ(log, (Strings{"dnRestored", "OnRestoreSurface"}));
  log.clear();

  draw->SetAutoSize(false);
  draw->SetSurfaceWidth(320);  // the size it has: nothing happens
  EXPECT_TRUE(log.empty());
  draw->SetSurfaceWidth(200);
  // Changing the width rebuilds only the surfaces. dnSurfaceSized comes last, after the new
  // surface exists.
  EXPECT_EQ(log, (Strings{"dnSurfaceFinalizing", "OnFinalizeSurface", "dnSurfaceInitialized",
                          "OnInitializeSurface", "dnSurfaceSized"}));
  EXPECT_EQ(draw->BackSurface()->Width(), 200);
  EXPECT_EQ(draw->BackSurface()->Height(), 480);
  log.clear();

  draw->FinalizeDisplay();
  // At a stop the order is reversed: each event comes before its notice.
  EXPECT_EQ(log, (Strings{"OnFinalizeSurface", "dnSurfaceFinalizing", "OnFinalize", "dnFinalizing"}));
  EXPECT_EQ(draw->SurfaceWidth(), 200) << "the size it had is kept";
  log.clear();
  // A second stop finds nothing running and sends nothing.
  draw->FinalizeDisplay();
  EXPECT_TRUE(log.empty());

  // Destruction stops a running display first.
  draw->InitializeDisplay();
  log.clear();
  delete draw;
  // Cleared so that nothing later uses the freed control.
  draw = nullptr;
  EXPECT_EQ(log, (Strings{"OnFinalizeSurface", "dnSurfaceFinalizing", "OnFinalize", "dnFinalizing",
                          "dnDestroying"}));
}

TEST_F(DXDrawTest, ResizingWithTheControlWhileRunning) {
  Start();
  Target();
  log.clear();
  // The alignment is removed first; otherwise SetBounds would be overridden by the client area.
  draw->SetAlign(alNone);
  draw->SetBounds(0, 0, 100, 50);
  EXPECT_EQ(draw->BackSurface()->Width(), 100);
  EXPECT_EQ(draw->BackSurface()->Height(), 50);
  EXPECT_EQ(log, (Strings{"dnSurfaceFinalizing", "OnFinalizeSurface", "dnSurfaceInitialized",
                          "OnInitializeSurface", "dnSurfaceSized"}));
  // Size requests wait while the display is busy.
  log.clear();
  // A size request made from inside the restore is not carried out: after RestoreDisplay the width
  // is still 100.
  draw->OnRestoreSurface = [this](TObject*) { draw->SetSurfaceWidth(10); };
  draw->RestoreDisplay();
  EXPECT_EQ(draw->BackSurface()->Width(), 100);
}

TEST_F(DXDrawTest, NeverStartedDisplayStopsQuietly) {
  Target();
  log.clear();
  EXPECT_NO_THROW(draw->FinalizeDisplay());
  EXPECT_NO_THROW(draw->RestoreDisplay());
  EXPECT_TRUE(log.empty());
  // The form was never shown, so no start is pending either.
  EXPECT_FALSE(draw->StartRequested());
}

TEST_F(DXDrawTest, TargetsRegisteredWhileRunningOrDuringTheStart) {
  Start();
  log.clear();
  TComponent* late = Target();
  // A target added while the display runs is caught up on the state: sized, initialized and
  // restored, in that order.
  EXPECT_EQ(log, (Strings{"dnSurfaceSized", "dnInitialized", "dnRestored"}));
  log.clear();

  // Removing a target while running tells it the display is gone for it.
  draw->RemoveNotifyTarget(late);
  // Only the removed target hears dnFinalizing. The display itself keeps running.
  EXPECT_EQ(log, Strings{"dnFinalizing"});
  log.clear();
  draw->RemoveNotifyTarget(late);  // not there any more
  EXPECT_TRUE(log.empty());

  draw->FinalizeDisplay();
  // This target is registered from inside OnInitialize, so it misses dnInitializing and
  // dnSurfaceSized is the first notice it gets.
  draw->OnInitialize = [this](TObject*) {
    log.push_back("OnInitialize");
    Target("early ");
  };
  log.clear();
  draw->InitializeDisplay();
  // No dnRestored at once: the restore that ends the start sends it.
  EXPECT_EQ(log, (Strings{"OnInitializing", "OnInitialize", "early dnSurfaceSized",
                          "early dnInitialized", "early dnSurfaceInitialized", "OnInitializeSurface",
                          "early dnRestored", "OnRestoreSurface"}));
}

TEST_F(DXDrawTest, TargetsMayRemoveThemselvesWhileNotified) {
  Start();
  TComponent* first = Target("first ");
  auto* second = new TComponent(form);
  // The arm is set only after registration, so the catch-up dnRestored that registration sends
  // does not trigger the removal.
  bool armed = false;
  draw->AddNotifyTarget(
      [&](TCustomDXDraw* sender, TDisplayNotice n) {
        log.push_back(std::string("second ") + NoticeName(n));
        if (armed && n == dnRestored) sender->RemoveNotifyTarget(second);
      },
      second);
  armed = true;
  log.clear();
  draw->RestoreDisplay();
  // Here second, which was registered later, is notified before first. It removes itself
  // mid-notice, gets dnFinalizing like any removed target, and first is still notified.
  EXPECT_EQ(log, (Strings{"second dnRestored", "second dnFinalizing", "first dnRestored",
                          "OnRestoreSurface"}));
  draw->RemoveNotifyTarget(first);
}

TEST_F(DXDrawTest, ATargetFreedWithoutRemovingItselfIsDropped) {
  Start();
  auto* gone = new TComponent(form);
  gone->SetName("Gone");
  // The callback reads gone's name. So a log holding only OnRestoreSurface shows the freed target
  // was dropped rather than called.
  draw->AddNotifyTarget([this, gone](TCustomDXDraw*, TDisplayNotice) { log.push_back(gone->Name()); },
                        gone);
  delete gone;
  log.clear();
  draw->RestoreDisplay();
  EXPECT_EQ(log, Strings{"OnRestoreSurface"});
}

TEST_F(DXDrawTest, LostSurfacesAreRebuiltOnTheNextIsDrawable) {
  Start();
  Target();
  Fill(RECT{0, 0, 320, 480}, clRed);
  log.clear();
  // The driver marks its video surfaces lost.
  DDrawLoseVideoSurfaces();
  ASSERT_EQ(draw->PrimarySurface()->ISurface()->IsLost(), DDERR_SURFACELOST);
  // IsDrawable notices the loss, restores the surfaces, sends the restore notice and event, and
  // clears the back surface, which is why the red fill reads 0.
  EXPECT_TRUE(draw->IsDrawable());
  EXPECT_EQ(log, (Strings{"dnRestored", "OnRestoreSurface"}));
  EXPECT_EQ(draw->PrimarySurface()->ISurface()->IsLost(), DD_OK);
  EXPECT_EQ(draw->BackSurface()->ReadPixel(5, 5), 0u) << "cleared after the restore";
  log.clear();
  // With nothing lost, a second call sends nothing.
  EXPECT_TRUE(draw->IsDrawable());
  EXPECT_TRUE(log.empty());

  // Present finds a loss too.
  DDrawLoseVideoSurfaces();
  draw->Present();
  EXPECT_EQ(log, (Strings{"dnRestored", "OnRestoreSurface"}));
}

TEST_F(DXDrawTest, FailuresToStartLeaveItStoppedAndRestartable) {
  // No form.
  TDXDraw orphan(nullptr);
  EXPECT_EQ(StartError(orphan), SFormNotFound);

  // A mode the driver does not have, and no substitute.
  DDrawSetDisplayModes({{640, 480, 16}});
  // Only a 16-bit mode exists and the bit count is fixed, so the default 640x480 8-bit mode cannot
  // be set.
  draw->SetOptions({doFullScreen});
  draw->Display()->FixedBitCount = true;
  Target();
  log.clear();
  EXPECT_EQ(StartError(*draw), "ディスプレイモードを変更できません (640x480 8bit)");
  EXPECT_FALSE(draw->IsInitialized());
  EXPECT_EQ(draw->DDraw(), nullptr);
  // A failed start sends the start's opening event and notice, then the stop notices without the
  // stop events.
  EXPECT_EQ(log, (Strings{"OnInitializing", "dnInitializing", "dnSurfaceFinalizing",
                          "dnFinalizing"}));

  // No memory for the back surface, anywhere.
  DDrawUseHostModes();
  draw->SetOptions({});
  // With no memory of either kind, surface creation fails.
  DDrawSetVideoMemory(0);
  DDrawSetSystemMemory(0);
  EXPECT_EQ(StartError(*draw), "サーフェース を作成できません");
  EXPECT_FALSE(draw->IsInitialized());

  DDrawResetDriver();
  // After the driver is reset a start succeeds, so neither failure left state behind that blocks a
  // restart.
  draw->InitializeDisplay();
  EXPECT_TRUE(draw->IsDrawable());
}

TEST_F(DXDrawTest, AStartFailingHalfWayTellsTheTargetsThenFreesAllItMade) {
  // The primary surface, clipper and palette are made; the back surface finds no memory.
  DDrawSetVideoMemory(0);
  DDrawSetSystemMemory(0);
  struct TSeen {
    bool primary, back, clipper, palette;
    int surfaces, clippers, palettes;
  };
  std::vector<TSeen> seen;
  draw->AddNotifyTarget(
      [&seen](TCustomDXDraw* d, TDisplayNotice n) {
        // The DDraw check skips any dnFinalizing sent once the DirectDraw object is gone. The
        // single entry expected shows the notice came while the objects existed.
        if (n != dnFinalizing || !d->DDraw()) return;
        TDirectDraw* dd = d->DDraw();
        seen.push_back({d->PrimarySurface() != nullptr, d->BackSurface() != nullptr,
                        d->Clipper() != nullptr, d->Palette() != nullptr, dd->SurfaceCount(),
                        dd->ClipperCount(), dd->PaletteCount()});
      },
      new TComponent(form));

  EXPECT_EQ(StartError(*draw), "サーフェース を作成できません");
  ASSERT_EQ(seen.size(), 1u) << "the targets hear of the stop while the objects are there";
  const TSeen& s = seen[0];
  // At that moment the back surface's wrapper is present as well, and the DirectDraw object counts
  // two surfaces, one clipper and one palette.
  EXPECT_TRUE(s.primary && s.back && s.clipper && s.palette);
  EXPECT_EQ(s.surfaces, 2);
  EXPECT_EQ(s.clippers, 1);
  EXPECT_EQ(s.palettes, 1);
  // Afterwards every object, and the driver, has been released.
  EXPECT_EQ(draw->DDraw(), nullptr);
  EXPECT_EQ(draw->PrimarySurface(), nullptr);
  EXPECT_EQ(draw->BackSurface(), nullptr);
  EXPECT_EQ(draw->Clipper(), nullptr);
  EXPECT_EQ(draw->Palette(), nullptr);
  EXPECT_EQ(draw->Driver(), nullptr);
}

TEST_F(DXDrawTest, AStopWhoseEventRaisesStillReachesEveryTarget) {
  Start();
  Target();
  log.clear();
  // The event of a surface being finalised raises an error.
  draw->OnFinalizeSurface = [](TObject*) { throw EDXDrawError("handler failed"); };
  EXPECT_THROW(draw->FinalizeDisplay(), EDXDrawError);
  // The targets must drop their surfaces: the DirectDraw object freed them.
  EXPECT_EQ(log, (Strings{"dnSurfaceFinalizing", "OnFinalize", "dnFinalizing"}));
  EXPECT_FALSE(draw->IsInitialized());
  EXPECT_EQ(draw->DDraw(), nullptr);
  // The handler is cleared so that the restart and the fixture's teardown do not raise.
  draw->OnFinalizeSurface = nullptr;
  draw->InitializeDisplay();
  EXPECT_TRUE(draw->IsDrawable());
}

TEST_F(DXDrawTest, BackSurfaceFallsBackToSystemMemory) {
  // 1000 bytes of video memory are too few for the back surface.
  DDrawSetVideoMemory(1000);
  Start();
  // The fall-back shows in the effective options and in the surface's capabilities.
  EXPECT_TRUE(draw->EffectiveOptions().Contains(doSystemMemory));
  EXPECT_TRUE(draw->BackSurface()->SurfaceDesc().ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY);
  EXPECT_TRUE(draw->IsDrawable());
}

TEST_F(DXDrawTest, FormMessagesStopAndPaintPresents) {
  Start();
  Fill(RECT{0, 0, 320, 480}, clRed);
  // A paint shows the last frame without waiting for the vertical blank.
  const uint32_t before = host.TickCount();
  InvalidateRect(draw->Handle(), nullptr, TRUE);
  UpdateWindow(draw->Handle());
  EXPECT_EQ(host.TickCount(), before);
  EXPECT_EQ(At(100, 100), RGB(255, 0, 0));
  EXPECT_TRUE(draw->EffectiveOptions().Contains(doWaitVBlank));
  // doWaitVBlank is in effect, so an explicit Present waits and the count grows.
  draw->Present();
  EXPECT_GT(host.TickCount(), before) << "a frame waits for the blank";

  // The form's window going stops the display while everything on the form is whole;
  // the target, made after the display, is freed before it and hears no dnDestroying.
  Target();
  log.clear();
  delete form;
  form = nullptr;
  EXPECT_EQ(log, (Strings{"OnFinalizeSurface", "dnSurfaceFinalizing", "OnFinalize",
                          "dnFinalizing"}));
}

// Counts the calls of the stored finalize handler. The stored test resets it before freeing its
// form.
int g_finalized = 0;

TEST_F(DXDrawTest, PaletteFromTheTablesKeepsTheSystemColours) {
  // The form is rebuilt on an 8-bit screen. SetUp makes a new form and display, and TearDown later
  // deletes that new form.
  delete form;
  host.SetScreen(640, 480, TPixelLayout{8, 0, 0, 0});
  DDrawResetDriver();
  SetUp();
  std::array<PALETTEENTRY, 256> system;
  GetScreenPalette(0, 256, system.data());
  // On an 8-bit screen the display's colour table starts from the system palette.
  EXPECT_EQ(draw->ColorTable[250], PaletteEntryToEntry(system[250])) << "from the system palette";
  for (int i = 0; i < 256; ++i) {
    // Entry i becomes (i, 255-i, 7), so entry 10 is (10, 245, 7). The default table is all (1, 2,
    // 3).
    draw->ColorTable[i] = RGBEntry(static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7);
    draw->DefaultColorTable[i] = RGBEntry(1, 2, 3);
  }
  auto entries = [this] {
    std::array<PALETTEENTRY, 256> e;
    EXPECT_EQ(draw->Palette()->IDDPalette()->GetEntries(0, 0, 256, e.data()), DD_OK);
    return e;
  };
  // The restore shows the targets the default table, then the program's.
  std::vector<BYTE> seenRed;
  draw->OnRestoreSurface = [&](TObject*) { seenRed.push_back(entries()[100].peRed); };
  Start();
  // The single restore during the start saw the default table's red of 1 at entry 100, before the
  // program's table was applied.
  EXPECT_EQ(seenRed, std::vector<BYTE>{1});
  const auto e = entries();
  for (int i : {0, 9, 246, 255}) {
    // The entries at each end of the palette, 0..9 and 246..255 as sampled here, keep the system
    // colours instead of the table's.
    EXPECT_EQ(e[i].peRed, system[i].peRed) << i;
    EXPECT_EQ(e[i].peGreen, system[i].peGreen) << i;
  }
  EXPECT_EQ(e[10].peRed, 10);
  EXPECT_EQ(e[10].peGreen, 245);
  EXPECT_EQ(e[10].peBlue, 7);
  EXPECT_EQ(e[10].peFlags, 0x40);

  draw->ColorTable[100] = RGBEntry(200, 100, 50);
  const uint32_t before = host.TickCount();
  // ApplyPalette waits for the blank, and its change reaches the primary's palette, which is also
  // the screen's.
  draw->ApplyPalette();
  EXPECT_GT(host.TickCount(), before) << "in step with the vertical blank";
  EXPECT_EQ(entries()[100].peRed, 200);
  PALETTEENTRY shown;
  GetScreenPalette(100, 1, &shown);
  EXPECT_EQ(shown.peGreen, 100) << "the primary's palette is the system's";
}

TEST_F(DXDrawTest, AnotherProgramsPaletteChangeRestoresTheDisplayInTheForeground) {
  delete form;
  host.SetScreen(640, 480, TPixelLayout{8, 0, 0, 0});
  DDrawResetDriver();
  SetUp();
  for (int i = 0; i < 256; ++i) draw->ColorTable[i] = RGBEntry(static_cast<uint8_t>(i), 0, 200);
  // The default table equals the program's, so every restore shows the same colours.
  draw->DefaultColorTable = draw->ColorTable;
  Start();
  // The form is made the foreground window, so the display claims the palette.
  host.Activate(form->Handle());
  PumpMessages();
  Target();
  log.clear();

  draw->ApplyPalette();
  // The display's own ApplyPalette does not trigger a restore.
  EXPECT_TRUE(log.empty()) << "the display's own change";

  // Another window realises a palette of its own over the system's free entries.
  HWND other = CreateWindowExA(0, "Form", "", 0, 0, 0, 8, 8, nullptr, nullptr, nullptr);
  LOGPALETTE lp{};
  lp.palVersion = 0x300;
  lp.palNumEntries = 1;
  lp.palPalEntry[0] = PALETTEENTRY{1, 2, 3, 0};
  HPALETTE foreign = CreatePalette(&lp);
  auto realise = [&] {
    HDC dc = GetDC(other);
    HPALETTE previous = SelectPalette(dc, foreign, FALSE);
    RealizePalette(dc);
    SelectPalette(dc, previous, FALSE);
    ReleaseDC(other, dc);
  };
  // The display is in the foreground, so another window realising a palette makes it restore its
  // own colours: screen entry 10 is (10, …, 200) again.
  realise();
  EXPECT_EQ(log, (Strings{"dnRestored", "OnRestoreSurface"}));
  PALETTEENTRY shown;
  GetScreenPalette(10, 1, &shown);
  EXPECT_EQ(shown.peRed, 10) << "the display's colours are back";
  EXPECT_EQ(shown.peBlue, 200);

  // In the background it leaves the palette to the program in front.
  host.Activate(nullptr);
  PumpMessages();
  log.clear();
  realise();
  EXPECT_TRUE(log.empty());
  GetScreenPalette(10, 1, &shown);
  // In the background no restore happens. Entry 10 keeps the other window's red of 1.
  EXPECT_EQ(shown.peRed, 1);
  DeleteObject(foreign);
  DestroyWindow(other);
}

TEST_F(DXDrawTest, APaletteThePlatformRefusesIsOnlyRecorded) {
  // The first pass runs windowed. The second reuses the running display, and InitializeDisplay on
  // a running display starts it afresh with the full-screen flipping options.
  for (bool flip : {false, true}) {
    SCOPED_TRACE(flip ? "full screen" : "windowed");
    DDrawSetPalettesAvailable(false);
    if (flip) {
      DDrawSetDisplayModes({{640, 480, 8}});
      draw->SetOptions({doFullScreen, doFlip});
    }
    if (draw->IsInitialized()) draw->InitializeDisplay();
    else Start();
    ASSERT_TRUE(draw->IsInitialized());
    // With palettes refused there is no palette wrapper and the DirectDraw object counts none.
    // ApplyPalette and the next restore still go through.
    EXPECT_EQ(draw->Palette(), nullptr) << "no wrapper without its object";
    EXPECT_EQ(draw->DDraw()->PaletteCount(), 0);
    draw->ApplyPalette();
    DDrawLoseVideoSurfaces();
    EXPECT_TRUE(draw->IsDrawable()) << "a restore without a palette";

    DDrawSetPalettesAvailable(true);
    // With palettes available again, starting afresh creates the palette and its object.
    draw->InitializeDisplay();
    ASSERT_NE(draw->Palette(), nullptr);
    EXPECT_NE(draw->Palette()->IDDPalette(), nullptr);
  }
}

TEST_F(DXDrawTest, FullScreenFlipsOnlyWhileItsFormIsActive) {
  DDrawSetDisplayModes({{640, 480, 32}});
  draw->SetOptions({doFullScreen, doFlip});
  // The only mode on offer is 32-bit, and the display asks for 32 bits.
  draw->Display()->SetBitCount(32);
  Start();
  ASSERT_TRUE(dynamic_cast<TDXDrawDriverFlip*>(draw->Driver()));
  host.Activate(form->Handle());
  PumpMessages();
  ASSERT_TRUE(form->Active());
  draw->BackSurface()->ClearSurface(0x123456);
  draw->Present();
  // With the form active, Present flips, and the primary shows the new frame.
  EXPECT_EQ(draw->PrimarySurface()->ReadPixel(3, 3), 0x123456u);

  auto* other = new TForm(form);  // another window of the program in front
  other->SetBounds(0, 0, 200, 200);
  other->Show();
  PumpMessages();
  ASSERT_FALSE(form->Active());
  ASSERT_TRUE(draw->IsDrawable());
  draw->BackSurface()->ClearSurface(0x654321);
  draw->Present();
  // With another form of the same program in front, the display stays drawable but Present leaves
  // the primary as it was.
  EXPECT_EQ(draw->PrimarySurface()->ReadPixel(3, 3), 0x123456u);
  // A running full-screen display cannot change its surface size.
  draw->SetAutoSize(false);
  draw->SetSurfaceWidth(100);
  EXPECT_EQ(draw->SurfaceWidth(), 640);
}

TEST_F(DXDrawTest, FullScreenCoversTheScreenWithTheModeAndGivesTheWindowBack) {
  // The screen is 1280 x 1024; the mode is a quarter of it each way.
  DDrawSetDisplayModes({{320, 256, 32}});
  draw->SetOptions({doFullScreen, doFlip});
  draw->Display()->SetWidth(320);
  draw->Display()->SetHeight(256);
  draw->Display()->SetBitCount(32);
  const HWND w = form->Handle();
  HMENU menu = CreateMenu();
  AppendMenuA(menu, MF_STRING, 1, "Game");
  SetMenu(w, menu);
  // The other form is shown first, so the check below shows the full-screen window was raised
  // above it.
  auto* other = new TForm(form);  // an ordinary window shown in front first
  other->SetBounds(0, 0, 200, 200);
  other->Show();
  RECT normal;
  GetWindowRect(w, normal);
  const DWORD style = static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE));
  ASSERT_TRUE(style & WS_CAPTION);

  Start();
  host.Activate(w);
  PumpMessages();
  EXPECT_TRUE(IsWindowFullScreen(w));
  RECT r;
  GetWindowRect(w, r);
  EXPECT_EQ(r, (RECT{0, 0, 1280, 1024}));
  EXPECT_EQ(form->Width(), 1280) << "the form hears of its new bounds";
  const DWORD fullStyle = static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE));
  // The caption, frame and system menu go, and the window becomes a topmost popup covering the
  // screen.
  EXPECT_EQ(fullStyle & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_POPUP), WS_POPUP);
  EXPECT_TRUE(GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(GetTopLevelWindows().back(), w) << "above the other window";
  EXPECT_EQ(GetMenu(w), menu) << "the program keeps its menu; only the host hides the bar";

  // A frame with a mark in each quarter fills the whole screen, 4 x 4 screen pixels each.
  ASSERT_EQ(draw->BackSurface()->Width(), 320);
  draw->BackSurface()->ClearSurface(0);
  Fill(RECT{0, 0, 160, 128}, clRed);
  Fill(RECT{160, 128, 320, 256}, clBlue);
  Fill(RECT{319, 0, 320, 1}, clLime);
  draw->Present();
  EXPECT_EQ(ScreenPixelAt(0, 0), 0xFF0000u);
  EXPECT_EQ(ScreenPixelAt(639, 511), 0xFF0000u);
  EXPECT_EQ(ScreenPixelAt(640, 512), 0x0000FFu);
  EXPECT_EQ(ScreenPixelAt(1279, 1023), 0x0000FFu);
  EXPECT_EQ(ScreenPixelAt(1000, 100), 0u);
  EXPECT_EQ(ScreenPixelAt(1276, 0), 0x00FF00u);
  EXPECT_EQ(ScreenPixelAt(1279, 3), 0x00FF00u);
  EXPECT_EQ(ScreenPixelAt(1275, 4), 0u);

  draw->FinalizeDisplay();
  EXPECT_FALSE(IsWindowFullScreen(w));
  GetWindowRect(w, r);
  EXPECT_EQ(r, normal);
  EXPECT_EQ(form->Width(), RectWidth(normal));
  // After the stop the window's rectangle, style (now with WS_VISIBLE, since it was shown) and
  // extended style are restored, and the desktop mode comes back.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)), style | WS_VISIBLE);
  EXPECT_FALSE(GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(GetMenu(w), menu);
  EXPECT_EQ(DDrawCurrentMode(), (TDisplayModeInfo{1280, 1024, 32, false}));

  // Leaving by the cooperative level alone gives the window back as well.
  draw->InitializeDisplay();
  EXPECT_TRUE(IsWindowFullScreen(w));
  // Dropping to the normal cooperative level alone also ends full screen and restores the window.
  EXPECT_EQ(draw->DDraw()->IDraw()->SetCooperativeLevel(w, DDSCL_NORMAL), DD_OK);
  EXPECT_FALSE(IsWindowFullScreen(w));
  GetWindowRect(w, r);
  EXPECT_EQ(r, normal);
}

TEST_F(DXDrawTest, FullScreenStepsAsideWhileAnotherProgramHasTheForeground) {
  const RECT screen{0, 0, 1280, 1024};
  // The second pass reuses the running display. InitializeDisplay starts it afresh with
  // doNoWindowChange added.
  for (bool noWindowChange : {false, true}) {
    SCOPED_TRACE(noWindowChange ? "doNoWindowChange" : "window changes");
    DDrawSetDisplayModes({{320, 256, 32}});
    TDXDrawOptions options{doFullScreen, doFlip};
    if (noWindowChange) options.Include(doNoWindowChange);
    draw->SetOptions(options);
    draw->Display()->SetWidth(320);
    draw->Display()->SetHeight(256);
    draw->Display()->SetBitCount(32);
    const HWND w = form->Handle();
    if (draw->IsInitialized()) draw->InitializeDisplay();
    else Start();
    host.Activate(w);
    PumpMessages();
    // Covering the screen is no change of the foreground.
    ASSERT_TRUE(IsWindowFullScreen(w));
    ASSERT_FALSE(IsIconic(w));
    ASSERT_TRUE(draw->IsDrawable());

    // When focus goes to another program the desktop mode returns and the display stops being
    // drawable. The window is minimised only when doNoWindowChange is absent, but it is still
    // marked full screen.
    host.Activate(nullptr);  // the user switches to another program
    PumpMessages();
    EXPECT_EQ(DDrawCurrentMode(), (TDisplayModeInfo{1280, 1024, 32, false}))
        << "the desktop has the screen again";
    EXPECT_EQ(IsIconic(w) != FALSE, !noWindowChange);
    EXPECT_TRUE(IsWindowFullScreen(w));
    EXPECT_FALSE(draw->IsDrawable()) << "the mode's surfaces are gone until it returns";

    log.clear();
    host.Activate(w);  // and back
    PumpMessages();
    EXPECT_FALSE(IsIconic(w));
    EXPECT_TRUE(IsWindowFullScreen(w));
    RECT r;
    GetWindowRect(w, r);
    EXPECT_EQ(r, screen);
    EXPECT_EQ(DDrawCurrentMode(), (TDisplayModeInfo{320, 256, 32, false}));
    EXPECT_TRUE(draw->IsDrawable());
    // On return the mode and the covering rectangle come back, and the rebuilt surfaces bring only
    // OnRestoreSurface, since no target is registered here.
    EXPECT_EQ(log, (Strings{"OnRestoreSurface"})) << "the surfaces were rebuilt";
    draw->BackSurface()->ClearSurface(0x00FF00);
    draw->Present();
    EXPECT_EQ(ScreenPixelAt(0, 0), 0x00FF00u);
    EXPECT_EQ(ScreenPixelAt(1279, 1023), 0x00FF00u);
  }

  // Minimised by the program itself, it comes back covering the screen when restored.
  const HWND w = form->Handle();
  draw->SetOptions({doFullScreen, doFlip});
  draw->InitializeDisplay();
  host.Activate(w);
  PumpMessages();
  // Minimising leaves no foreground window, and the display is not drawable.
  ShowWindow(w, SW_MINIMIZE);
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  EXPECT_FALSE(draw->IsDrawable());
  // The host un-minimises the window, and activating it brings back full screen and drawing.
  host.Minimize(w, false);
  host.Activate(w);
  PumpMessages();
  EXPECT_FALSE(IsIconic(w));
  EXPECT_TRUE(IsWindowFullScreen(w));
  EXPECT_TRUE(draw->IsDrawable());
}

TEST_F(DXDrawTest, FullScreenCopyingFillsTheScreenLikeFlipping) {
  // The screen is 1280 x 1024, the mode a quarter of it each way; marks in the frame's
  // quarters land on the same screen pixels whether the frame is flipped or copied.
  for (bool copying : {false, true}) {
    SCOPED_TRACE(copying ? "copying" : "flipping");
    DDrawSetDisplayModes({{320, 256, 32}});
    // doSystemMemory rules out flipping, so the second pass copies, and doCenter places the frame
    // as flipping would.
    draw->SetOptions(copying ? TDXDrawOptions{doFullScreen, doSystemMemory, doCenter}
                             : TDXDrawOptions{doFullScreen, doFlip});
    draw->Display()->SetWidth(320);
    draw->Display()->SetHeight(256);
    draw->Display()->SetBitCount(32);
    if (draw->IsInitialized()) draw->InitializeDisplay();
    else Start();
    host.Activate(form->Handle());
    PumpMessages();
    ASSERT_EQ(dynamic_cast<TDXDrawDriverFlip*>(draw->Driver()) == nullptr, copying);
    const int w = draw->BackSurface()->Width(), h = draw->BackSurface()->Height();
    draw->BackSurface()->ClearSurface(0);
    Fill(RECT{0, 0, w / 2, h / 2}, clRed);
    Fill(RECT{w / 2, h / 2, w, h}, clBlue);
    // The lime block is the right quarter of the top quarter, so on screen it covers x 960..1279,
    // y 0..255. (959,255) and (1279,256) sit just outside it.
    Fill(RECT{w * 3 / 4, 0, w, h / 4}, clLime);
    draw->Present();
    EXPECT_EQ(ScreenPixelAt(0, 0), 0xFF0000u);
    EXPECT_EQ(ScreenPixelAt(639, 511), 0xFF0000u);
    EXPECT_EQ(ScreenPixelAt(640, 512), 0x0000FFu);
    EXPECT_EQ(ScreenPixelAt(1279, 1023), 0x0000FFu);
    EXPECT_EQ(ScreenPixelAt(700, 100), 0u);
    EXPECT_EQ(ScreenPixelAt(960, 0), 0x00FF00u);
    EXPECT_EQ(ScreenPixelAt(1279, 255), 0x00FF00u);
    EXPECT_EQ(ScreenPixelAt(959, 255), 0u);
    EXPECT_EQ(ScreenPixelAt(1279, 256), 0u);
  }
}

// The game's main window, as stored.
class TGameForm : public TForm {
  VANTIR_CLASS(TGameForm)
 public:
  using TForm::TForm;
  // The field and method are registered under these names below, so reading the stored text can
  // set the display and bind its finalize handler.
  TDXDraw* DXDraw = nullptr;
  void DXDrawFinalize(TObject*) { ++g_finalized; }
};

}  // namespace

// The names given here are the ones the stored text must use for the field and the handler.
VANTIR_DEFINE_CLASS(TGameForm, TForm, [](auto& c) {
  c.Field("DXDraw", &TGameForm::DXDraw);
  c.Method("DXDrawFinalize", &TGameForm::DXDrawFinalize);
})

namespace {

const std::string kGameForm = StoredGameForm("GameForm", "TGameForm", 200, 100);

// Reading the stored form does not start the display; the first Show does. The stored options
// [doAllowReboot, doWaitVBlank, doCenter, doFlip] take effect as doWaitVBlank and doCenter only,
// because flipping needs full screen.
TEST(DXDrawStored, TheGameDisplayComesOutWindowed320x480) {
  THeadlessHost host;
  SetHost(&host);
  DDrawResetDriver();
  {
    auto* form = new TGameForm(nullptr);
    ReadComponentText(form, kGameForm);
    ASSERT_NE(form->DXDraw, nullptr);
    TDXDraw* draw = form->DXDraw;
    EXPECT_FALSE(draw->IsInitialized()) << "waits for its form";
    EXPECT_EQ(draw->SurfaceHeight(), 480);
    form->Show();
    ASSERT_TRUE(draw->IsInitialized());
    EXPECT_EQ(draw->EffectiveOptions().Bits(), (TDXDrawOptions{doWaitVBlank, doCenter}).Bits());
    EXPECT_EQ(draw->BackSurface()->Width(), 320);
    EXPECT_EQ(draw->BackSurface()->Height(), 480);
    // Written back, the options are the stored ones.
    const std::string text = WriteComponentText(form);
    // The stored options are written back as they were read, not as the effective set.
    EXPECT_NE(text.find("Options = [doAllowReboot, doWaitVBlank, doCenter, doFlip]"), std::string::npos)
        << text;
    // The display settings have no stored default but the size and depth: always written.
    for (const char* line : {"Display.FixedBitCount = True", "Display.FixedRatio = True",
                             "Display.FixedSize = False"})
      EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    g_finalized = 0;
    // Freeing the form runs the stored handler exactly once.
    FreeComponent(form);
    EXPECT_EQ(g_finalized, 1) << "the stored handler runs while the form is still whole";
  }
  DDrawResetDriver();
  SetHost(nullptr);
}

}  // namespace
