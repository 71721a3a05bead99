#pragma once
// The display component: a control that owns the DirectDraw object, a primary and a
// back surface, a clipper and a palette, presents the back surface once per frame
// (copied into its window, or flipped full screen) and tells the components that
// draw through it when it starts, stops, is restored, resized or destroyed.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <vantir/bitmaps/DIBColors.h>
#include <vantir/components/ControlSubClass.h>
#include <vantir/display/DXDrawDisplay.h>
#include <vantir/display/DXDrawDrivers.h>
#include <vantir/display/DirectDrawObjects.h>
#include <vantir/framework/Controls.h>
#include <vantir/framework/Sets.h>
#include <vantir/framework/SysUtils.h>

VANTIR_EXCEPTION(EDXDrawError, Exception);

enum TDXDrawOption {
  doFullScreen,
  doNoWindowChange,
  doAllowReboot,
  doWaitVBlank,
  doAllowPalette256,
  doSystemMemory,
  doStretch,
  doCenter,
  doFlip,
  do3D,
  doRetainedMode,
  doHardware,
  doSelectDriver,
  doZBuffer,
};
using TDXDrawOptions = TSet<TDXDrawOption>;

enum TDisplayNotice {
  dnDestroying,
  dnInitializing,
  dnInitialized,
  dnSurfaceInitialized,
  dnFinalizing,
  dnSurfaceFinalizing,
  dnRestored,
  dnSurfaceSized,
};

class TCustomDXDraw;
using TDXDrawNotifyEvent = std::function<void(TCustomDXDraw* Sender, TDisplayNotice NotifyType)>;

// The display: a control that owns the primary and back surfaces and presents the back
// surface each frame.
class TCustomDXDraw : public TCustomControl, public TDXDrawDisplayOwner {
  VANTIR_CLASS(TCustomDXDraw)
 public:
  explicit TCustomDXDraw(TComponent* owner);
  ~TCustomDXDraw() override;

  void InitializeDisplay();
  void FinalizeDisplay();
  void RestoreDisplay();
  // Running, not inside a start, stop or restore, with a back surface, and the
  // surfaces not lost (or restored just now).
  bool IsDrawable();
  void Present();
  // Sets the palette from ColorTable, in step with the vertical blank when asked to.
  void ApplyPalette();

  // Component identifies the target (one handler each); a freed component's handler is
  // dropped without a notice.
  void AddNotifyTarget(TDXDrawNotifyEvent Handler, TComponent* Component);
  // A component has one handler here; removing it while running sends it dnFinalizing.
  void RemoveNotifyTarget(TComponent* Component);

  bool AutoInitialize = true;
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  TDXDrawDisplay* Display() const { return display_.get(); }
  void SetDisplay(TDXDrawDisplay* value) { display_->Assign(value); }
  TDXDrawOptions Options() const { return options_; }
  void SetOptions(TDXDrawOptions value);
  // The options in force.
  TDXDrawOptions EffectiveOptions() const { return effective_; }
  // The back surface's size while it exists, else the size asked for.
  int32_t SurfaceWidth() const;
  int32_t SurfaceHeight() const;
  void SetSurfaceWidth(int32_t value);
  void SetSurfaceHeight(int32_t value);

  bool IsInitialized() const { return initialized_; }
  bool Updating() const { return updating_; }
  bool StartRequested() const { return startRequested_; }

  TDirectDraw* DDraw() const { return ddraw_.get(); }
  TDirectDrawSurface* PrimarySurface() const { return primary_.get(); }
  TDirectDrawSurface* BackSurface() const { return back_.get(); }
  TDirectDrawClipper* Clipper() const { return clipper_.get(); }
  TDirectDrawPalette* Palette() const { return palette_.get(); }
  TDXDrawDriver* Driver() const { return driver_.get(); }
  TForm* ParentForm() const { return parentForm_; }

  // Colour entries (0x00RRGGBB); both start as the system palette.
  TColorTable ColorTable{};
  TColorTable DefaultColorTable{};

  TNotifyEvent OnFinalize;
  TNotifyEvent OnFinalizeSurface;
  TNotifyEvent OnInitialize;
  TNotifyEvent OnInitializeSurface;
  TNotifyEvent OnInitializing;
  TNotifyEvent OnRestoreSurface;

  void SetParent(TWinControl* value) override;
  void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) override;

  TDirectDraw* DisplayDirectDraw() const override { return ddraw_.get(); }
  const GUID* DisplayDriverGUID() const override { return nullptr; }

  // ---- for the display's driver, while it makes the surfaces or changes them ----
  // Each keeps the object as the display's own (made on DDraw()), freeing the one
  // it had before.
  void SetPrimarySurface(std::unique_ptr<TDirectDrawSurface> Surface);
  void SetBackSurface(std::unique_ptr<TDirectDrawSurface> Surface);
  void SetClipper(std::unique_ptr<TDirectDrawClipper> Clipper);
  void SetPalette(std::unique_ptr<TDirectDrawPalette> Palette);
  // Frees clipper, palette, back and primary surface, in this order.
  void ReleaseSurfaces();
  // Where the back surface ended up: doSystemMemory in the effective options.
  void SetBackInSystemMemory(bool Value);
  // Makes the back surface anew at another size while running (Remake does it): the
  // targets and events see the old one finalized before and the new one initialized
  // after.
  void RemakeBackSurface(int32_t Width, int32_t Height, const std::function<void()>& Remake);

 protected:
  virtual void DoFinalize();
  virtual void DoFinalizeSurface();
  virtual void DoInitialize();
  virtual void DoInitializeSurface();
  virtual void DoInitializing();
  virtual void DoRestoreSurface();

  void Paint() override;
  void Loaded() override;
  void HandleCreated() override;
  // A target's component freed without removing itself is dropped.
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void UpdateEffectiveOptions();
  // The surfaces, the driver, then the DirectDraw object they were made on.
  void ReleaseObjects();
  void NotifyEventList(TDisplayNotice NotifyType);
  void SetSize(int32_t Width, int32_t Height);
  // Nothing lost, or lost and restored now.
  bool CheckSurfaces();
  void SetColorTable(const TColorTable& Table);
  void SetCooperation();
  void FormWndProc(TMessage& Message, const TWndMethod& DefWindowProc);
  // The parent form's window or the control's own.
  bool IsOwnWindow(HWND window);
  void PaintPlaceholder();

  struct TNotifyTarget {
    TDXDrawNotifyEvent Handler;
    TComponent* Component;
  };

  bool autoSize_ = true;
  std::unique_ptr<TDXDrawDisplay> display_;
  TDXDrawOptions options_;
  TDXDrawOptions effective_;
  int32_t surfaceWidth_ = 640;
  int32_t surfaceHeight_ = 480;

  bool initialized_ = false;
  bool started_ = false;
  bool startRequested_ = false;
  bool updating_ = false;
  bool initEventRaised_ = false;
  bool surfaceEventRaised_ = false;
  int startUpDepth_ = 0;

  TForm* parentForm_ = nullptr;
  std::unique_ptr<TControlSubClass> hook_;

  // What the running display owns. The wrappers are made on the DirectDraw object,
  // which frees any left on it, so they go first; declared in the reverse of the
  // order they are freed in.
  std::unique_ptr<TDirectDraw> ddraw_;
  std::unique_ptr<TDXDrawDriver> driver_;
  std::unique_ptr<TDirectDrawSurface> primary_;
  std::unique_ptr<TDirectDrawSurface> back_;
  std::unique_ptr<TDirectDrawPalette> palette_;
  std::unique_ptr<TDirectDrawClipper> clipper_;

  std::vector<TNotifyTarget> targets_;
};

// The published face of the display component.
class TDXDraw : public TCustomDXDraw {
  VANTIR_CLASS(TDXDraw)
 public:
  using TCustomDXDraw::TCustomDXDraw;
};

VANTIR_ENUM_NAMES(TDXDrawOption, "doFullScreen", "doNoWindowChange", "doAllowReboot",
                  "doWaitVBlank", "doAllowPalette256", "doSystemMemory", "doStretch", "doCenter",
                  "doFlip", "do3D", "doRetainedMode", "doHardware", "doSelectDriver", "doZBuffer")
VANTIR_ENUM_NAMES(TDisplayNotice, "dnDestroying", "dnInitializing", "dnInitialized",
                  "dnSurfaceInitialized", "dnFinalizing", "dnSurfaceFinalizing", "dnRestored",
                  "dnSurfaceSized")
