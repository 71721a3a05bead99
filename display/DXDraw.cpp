/*
 * A control that runs a DirectDraw display for its form. It hooks the nearest parent form's
 * message procedure. It starts the display when that form is first shown, or in Loaded when there
 * is no hook. It stops the display on the form's WM_DESTROY or in its own destructor. At each
 * start, the Options property is filtered into an effective set. A flip or a blit driver is chosen
 * from that set and hands its surfaces back through the Set* methods. Other components register as
 * notify targets and hear the display's notices newest first, while updating_ blocks re-entry
 * during start, stop and restore.
 */
#include <vantir/display/DXDraw.h>

#include <algorithm>
#include <array>
#include <exception>

#include <vantir/components/DXConsts.h>
#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/Forms.h>
#include <vantir/framework/ScopeGuard.h>
#include <vantir/platform/gdi/WinGdi.h>
#include <vantir/platform/windows/WinUser.h>

VANTIR_DEFINE_CLASS(TCustomDXDraw, TCustomControl, [](auto&) {})

VANTIR_DEFINE_CLASS(TDXDraw, TCustomDXDraw, [](auto& c) {
  c.Property("Align", &TControl::Align, &TControl::SetAlign);
  c.Property("AutoInitialize", &TCustomDXDraw::AutoInitialize).Default = 1;
  c.Property("AutoSize", &TCustomDXDraw::AutoSize, &TCustomDXDraw::SetAutoSize).Default = 1;
  c.Color("Color", &TControl::Color, &TControl::SetColor);
  c.Property("Display", &TCustomDXDraw::Display);
  WithCursorNames(c.Property("DragCursor", &TControl::DragCursor));
  c.Property("DragMode", &TControl::DragMode);
  c.Property("Enabled", &TControl::Enabled, &TControl::SetEnabled);
  // The stored default is the bit mask of the same six options the constructor sets.
  c.Property("Options", &TCustomDXDraw::Options, &TCustomDXDraw::SetOptions).Default =
      static_cast<int64_t>(TDXDrawOptions{doAllowReboot, doWaitVBlank, doCenter, doRetainedMode,
                                          doHardware, doSelectDriver}
                               .Bits());
  c.Property("ParentShowHint", &TControl::ParentShowHint);
  c.Property("ShowHint", &TControl::ShowHint);
  c.Property("SurfaceHeight", &TCustomDXDraw::SurfaceHeight, &TCustomDXDraw::SetSurfaceHeight)
      .Default = 480;
  c.Property("SurfaceWidth", &TCustomDXDraw::SurfaceWidth, &TCustomDXDraw::SetSurfaceWidth)
      .Default = 640;
  c.Property("TabOrder", &TWinControl::TabOrder);
  c.Property("TabStop", &TWinControl::TabStop);
  c.Property("Visible", &TControl::Visible, &TControl::SetVisible);
  c.Property("OnClick", &TControl::OnClick);
  c.Property("OnDblClick", &TControl::OnDblClick);
  c.Property("OnDragDrop", &TControl::OnDragDrop);
  c.Property("OnDragOver", &TControl::OnDragOver);
  c.Property("OnEndDrag", &TControl::OnEndDrag);
  c.Property("OnEnter", &TWinControl::OnEnter);
  c.Property("OnExit", &TWinControl::OnExit);
  c.Property("OnFinalize", &TCustomDXDraw::OnFinalize);
  c.Property("OnFinalizeSurface", &TCustomDXDraw::OnFinalizeSurface);
  c.Property("OnInitialize", &TCustomDXDraw::OnInitialize);
  c.Property("OnInitializeSurface", &TCustomDXDraw::OnInitializeSurface);
  c.Property("OnInitializing", &TCustomDXDraw::OnInitializing);
  c.Property("OnKeyDown", &TWinControl::OnKeyDown);
  c.Property("OnKeyPress", &TWinControl::OnKeyPress);
  c.Property("OnKeyUp", &TWinControl::OnKeyUp);
  c.Property("OnMouseDown", &TControl::OnMouseDown);
  c.Property("OnMouseMove", &TControl::OnMouseMove);
  c.Property("OnMouseUp", &TControl::OnMouseUp);
  c.Property("OnRestoreSurface", &TCustomDXDraw::OnRestoreSurface);
  c.Property("OnStartDrag", &TControl::OnStartDrag);
})

namespace {

TColorTable SystemColorTable() {
  // Zero-initialised, so entries the platform call does not fill stay black.
  std::array<PALETTEENTRY, 256> entries{};
  HDC dc = GetDC(nullptr);
  GetSystemPaletteEntries(dc, 0, 256, entries.data());
  ReleaseDC(nullptr, dc);
  TColorTable table{};
  for (size_t i = 0; i < table.size(); ++i) table[i] = PaletteEntryToEntry(entries[i]);
  return table;
}

// Runs every step even when one raises, then lets the first exception through: a
// stop must reach every target, or they would keep surfaces that are about to go.
class TFirstError {
 public:
  template <typename F>
  void Run(F&& step) {
    try {
      step();
    } catch (...) {
      if (!error_) error_ = std::current_exception();
    }
  }
  void Rethrow() {
    if (error_) std::rethrow_exception(error_);
  }

 private:
  std::exception_ptr error_;
};

}  // namespace

TCustomDXDraw::TCustomDXDraw(TComponent* owner)
    : TCustomControl(owner), display_(std::make_unique<TDXDrawDisplay>(this)) {
  options_ = {doAllowReboot, doWaitVBlank, doCenter, doRetainedMode, doHardware, doSelectDriver};
  UpdateEffectiveOptions();
  SetColor(clBtnFace);
  // Both tables start as the screen's current system palette. DefaultColorTable is the one put in
  // place during each restore.
  ColorTable = SystemColorTable();
  DefaultColorTable = ColorTable;
  SetBounds(Left(), Top(), 100, 100);
}

TCustomDXDraw::~TCustomDXDraw() {
  // Stops the display while the hook and targets still exist, so they still hear the stop.
  try {
    FinalizeDisplay();
    NotifyEventList(dnDestroying);
  } catch (...) {
    // Nothing may leave a destructor; the application reports it.
    if (ApplicationHandleException) ApplicationHandleException(this);
  }
  display_.reset();
  // Releasing the hook gives the form its message procedure back.
  hook_.reset();
  targets_.clear();
}

// ---- options and sizes ---------------------------------------------------------

void TCustomDXDraw::UpdateEffectiveOptions() {
  // These are dropped whenever do3D is absent.
  const TDXDrawOptions hardware3D{doRetainedMode, doHardware, doSelectDriver, doZBuffer};
  // Before a start the whole set is filtered. For example, {doFlip, doWaitVBlank} without
  // doFullScreen becomes {doWaitVBlank}. doHardware is always removed here.
  if (!initialized_) {
    TDXDrawOptions o = options_;
    if (!o.Contains(doFullScreen))
      o -= TDXDrawOptions{doNoWindowChange, doAllowReboot, doAllowPalette256, doFlip};
    if (!o.Contains(do3D)) o -= hardware3D;
    if (o.Contains(doSystemMemory)) o.Exclude(doFlip);
    // Only the hardware 3-D set-up could add it back, and there is none.
    o.Exclude(doHardware);
    effective_ = o;
  } else {
    // A running display keeps its surfaces: only how it presents follows at once.
    const TDXDrawOptions live{doWaitVBlank, doStretch, doCenter};
    // Set difference, union and intersection: only the three live options are copied from
    // options_. For example, adding doStretch to Options while running sets it at once, but adding
    // doFlip waits for the next start.
    effective_ = (effective_ - live) + (options_ * live);
    if (!effective_.Contains(do3D)) effective_ -= hardware3D;
  }
}

void TCustomDXDraw::SetOptions(TDXDrawOptions value) {
  options_ = value;
  UpdateEffectiveOptions();
}

int32_t TCustomDXDraw::SurfaceWidth() const {
  // Reports the real back surface size while one exists, otherwise the stored one.
  return back_ && back_->IDDSurface() ? back_->Width() : surfaceWidth_;
}

int32_t TCustomDXDraw::SurfaceHeight() const {
  return back_ && back_->IDDSurface() ? back_->Height() : surfaceHeight_;
}

void TCustomDXDraw::SetSurfaceWidth(int32_t value) {
  // While loading the value is only stored. Loaded with AutoSize, or the next start, may replace
  // it with the control's size.
  if (IsLoading()) {
    surfaceWidth_ = value;
    return;
  }
  SetSize(value, SurfaceHeight());
}

void TCustomDXDraw::SetSurfaceHeight(int32_t value) {
  if (IsLoading()) {
    surfaceHeight_ = value;
    return;
  }
  SetSize(SurfaceWidth(), value);
}

void TCustomDXDraw::SetSize(int32_t Width, int32_t Height) {
  if (Width == SurfaceWidth() && Height == SurfaceHeight()) return;
  // Ignored during start, stop and restore, so size changes caused by those steps do not recurse.
  if (updating_) return;
  if (initialized_) {
    bool resized;
    try {
      // A driver error stops the whole display before it passes on. False means the back surface
      // did not change, so no notice is sent.
      resized = driver_->ResizeBackSurface(Width, Height);
    } catch (...) {
      FinalizeDisplay();
      throw;
    }
    if (!resized) return;
  } else {
    surfaceWidth_ = Width;
    surfaceHeight_ = Height;
  }
  NotifyEventList(dnSurfaceSized);
}

void TCustomDXDraw::SetAutoSize(bool value) {
  if (value == autoSize_) return;
  autoSize_ = value;
  // Switching AutoSize on makes the control's current size the surface size.
  if (autoSize_) SetSize(Width(), Height());
}

void TCustomDXDraw::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (autoSize_ && !updating_) SetSize(Width(), Height());
}

// ---- the parent form -------------------------------------------------------------

void TCustomDXDraw::SetParent(TWinControl* value) {
  if (value == Parent()) return;
  // The old form's hook goes before reparenting, so only one form is ever hooked.
  hook_.reset();
  parentForm_ = nullptr;
  TCustomControl::SetParent(value);
  // Takes the nearest TForm among the ancestors, not only the direct parent.
  for (TControl* c = Parent(); c; c = c->Parent()) {
    if (auto* form = dynamic_cast<TForm*>(c)) {
      parentForm_ = form;
      break;
    }
  }
  // At design time there is no hook, so FormWndProc never runs and the display never starts.
  if (parentForm_ && !IsDesigning()) {
    hook_ = std::make_unique<TControlSubClass>(
        parentForm_,
        [](TObject* data, TMessage& message, const TWndMethod& previous) {
          static_cast<TCustomDXDraw*>(data)->FormWndProc(message, previous);
        },
        this);
  }
}

void TCustomDXDraw::FormWndProc(TMessage& Message, const TWndMethod& DefWindowProc) {
  switch (Message.Msg) {
    case WM_DESTROY: {
      // The form still gets its own handling when the stop raises.
      TFirstError error;
      // The form's own WM_DESTROY handling runs whether or not the stop raises; the stop's
      // exception follows it.
      error.Run([this] { FinalizeDisplay(); });
      DefWindowProc(Message);
      error.Rethrow();
      return;
    }
    case WM_ACTIVATE:
    case WM_INITMENU:
      // On deactivation (WA_INACTIVE in the low word) or an opening menu, a running full-screen
      // flip display shows the GDI surface.
      if ((Message.Msg == WM_INITMENU || LOWORD(static_cast<uintptr_t>(Message.WParam)) == WA_INACTIVE) &&
          initialized_ && effective_.Contains(doFullScreen) && effective_.Contains(doFlip) && ddraw_)
        ddraw_->SetLastResult(ddraw_->IDraw()->FlipToGDISurface());
      break;
    case WM_PALETTECHANGED:
      // Only top-level windows hear of it, so it comes through the form. The display's
      // own changes name its cooperative window, the form, as their sender.
      if (IsOwnWindow(reinterpret_cast<HWND>(Message.WParam))) break;
      if (IsOwnWindow(GetForegroundWindow())) RestoreDisplay();
      break;
    case WM_WINDOWPOSCHANGED: {
      DefWindowProc(Message);
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(Message.LParam);
      // The first show after the display has been asked to start is skipped. startRequested_ stays
      // set after a start, so only the first show starts the display on its own.
      if (pos && (pos->flags & SWP_SHOWWINDOW) && AutoInitialize && !startRequested_ &&
          !IsDesigning())
        InitializeDisplay();
      return;
    }
  }
  DefWindowProc(Message);
}

bool TCustomDXDraw::IsOwnWindow(HWND window) {
  // A null window is never one of ours.
  if (!window) return false;
  return (parentForm_ && parentForm_->HandleAllocated() && window == parentForm_->Handle()) ||
         (HandleAllocated() && window == Handle());
}

void TCustomDXDraw::Loaded() {
  TCustomControl::Loaded();
  if (autoSize_) {
    // The loaded control size replaces any stored surface size, and targets hear of it.
    surfaceWidth_ = Width();
    surfaceHeight_ = Height();
    NotifyEventList(dnSurfaceSized);
  }
  // With a hook the display waits for its form to be shown.
  if (AutoInitialize && !IsDesigning() && !hook_) InitializeDisplay();
}

void TCustomDXDraw::HandleCreated() {
  TCustomControl::HandleCreated();
  // A new window handle while running needs the clipper and the cooperative level set again.
  // During a start these steps are left to the start itself.
  if (initialized_ && !updating_) {
    if (clipper_) clipper_->SetHandle(Handle());
    SetCooperation();
  }
}

void TCustomDXDraw::SetCooperation() {
  // The form's window is the cooperative window whenever there is a form.
  HWND window = parentForm_ ? parentForm_->Handle() : Handle();
  DWORD flags = DDSCL_NORMAL;
  if (effective_.Contains(doFullScreen)) {
    // Full screen takes exclusive mode, and the two options add their flags. Without doFullScreen
    // the level is DDSCL_NORMAL.
    flags = DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWMODEX;
    if (effective_.Contains(doNoWindowChange)) flags |= DDSCL_NOWINDOWCHANGES;
    if (effective_.Contains(doAllowReboot)) flags |= DDSCL_ALLOWREBOOT;
  }
  ddraw_->SetLastResult(ddraw_->IDraw()->SetCooperativeLevel(window, flags));
}

// ---- start, stop, restore ----------------------------------------------------------

void TCustomDXDraw::InitializeDisplay() {
  // Set before anything can fail, so a failed start is not retried by the next
  // WM_WINDOWPOSCHANGED.
  startRequested_ = true;
  FinalizeDisplay();
  // Raised before started_ is set, so nothing needs undoing.
  if (!parentForm_) throw EDXDrawError(SFormNotFound);

  // A failed start stops again, which may raise in turn: that is no work for a
  // guard, whose action runs while the first exception is on its way out.
  try {
    // Clears updating_ on leaving the try either way; the stop in the catch also clears it.
    const TScopeExit settled([this] { updating_ = false; });
    // Runs before started_ is set: if OnInitializing raises, the stop in the catch returns at
    // once.
    DoInitializing();
    updating_ = true;
    // From here on a failure goes through the full stop, which releases whatever the driver has
    // made so far.
    started_ = true;
    NotifyEventList(dnInitializing);
    ddraw_ = std::make_unique<TDirectDraw>(nullptr);
    if (effective_.Contains(doFlip))
      driver_ = std::make_unique<TDXDrawDriverFlip>(this);
    else
      driver_ = std::make_unique<TDXDrawDriverBlt>(this);
    SetCooperation();
    if (effective_.Contains(doFullScreen)) {
      const int32_t w = display_->Width(), h = display_->Height(), bits = display_->BitCount();
      // For example, 800, 600 and 16 that cannot be set give "ディスプレイモードを変更できません (800x600 16bit)".
      if (!display_->SelectMode(w, h, bits))
        throw EDXDrawError(Format(SCannotChangeDisplayMode, w, h, bits));
    }
    if (autoSize_) {
      surfaceWidth_ = Width();
      surfaceHeight_ = Height();
    }
    // The driver hands back its surfaces, clipper and palette through the Set* methods.
    driver_->CreateSurfaces();
  } catch (...) {
    FinalizeDisplay();
    throw;
  }

  // Set only once the surfaces exist; SetSize, CheckSurfaces and SetColorTable depend on it.
  initialized_ = true;
  {
    // While the depth is non-zero, a target added by one of these handlers gets no dnRestored from
    // AddNotifyTarget. It hears the dnRestored that RestoreDisplay sends to every target at the
    // end.
    ++startUpDepth_;
    const TScopeExit started([this] { --startUpDepth_; });
    NotifyEventList(dnSurfaceSized);
    NotifyEventList(dnInitialized);
    // These flags record which start events were raised, so the stop raises only their
    // counterparts.
    initEventRaised_ = true;
    DoInitialize();
    NotifyEventList(dnSurfaceInitialized);
    surfaceEventRaised_ = true;
    DoInitializeSurface();
  }

  RestoreDisplay();
}

void TCustomDXDraw::FinalizeDisplay() {
  if (!started_) return;
  // Keeps the live surface size, so SurfaceWidth and SurfaceHeight still report it after the stop.
  if (back_ && back_->IDDSurface()) {
    surfaceWidth_ = back_->Width();
    surfaceHeight_ = back_->Height();
  }
  display_->ClearModes();
  // Blocks SetSize, RestoreDisplay and Present from inside the stop handlers.
  updating_ = true;

  TFirstError error;
  // Surface events go first, then the display events. Each step runs even when an earlier one
  // raised.
  error.Run([this] {
    if (surfaceEventRaised_) {
      surfaceEventRaised_ = false;
      DoFinalizeSurface();
    }
  });
  error.Run([this] { NotifyEventList(dnSurfaceFinalizing); });
  error.Run([this] {
    if (initEventRaised_) {
      initEventRaised_ = false;
      DoFinalize();
    }
  });
  error.Run([this] { NotifyEventList(dnFinalizing); });

  started_ = false;
  initialized_ = false;
  surfaceEventRaised_ = false;
  initEventRaised_ = false;
  // With initialized_ now false, the effective set is filtered anew from Options, ready for the
  // next start.
  UpdateEffectiveOptions();
  ReleaseObjects();
  updating_ = false;
  // Raised only after every object is released and every flag is cleared.
  error.Rethrow();
}

void TCustomDXDraw::ReleaseObjects() {
  // Through the driver's ReleaseAll, which a driver may extend.
  if (driver_)
    driver_->ReleaseAll();
  else
    ReleaseSurfaces();
  driver_.reset();
  ddraw_.reset();
}

void TCustomDXDraw::ReleaseSurfaces() {
  // The clipper and palette go before the surfaces, and the back surface before the primary.
  clipper_.reset();
  palette_.reset();
  back_.reset();
  primary_.reset();
}

void TCustomDXDraw::RestoreDisplay() {
  if (!initialized_ || updating_) return;
  updating_ = true;
  const TScopeExit settled([this] { updating_ = false; });
  // Both surfaces are always restored: the two calls are separate statements, not one
  // short-circuit test.
  const bool primaryBack = primary_->RestoreSurface();
  const bool backBack = back_->RestoreSurface();
  if (primaryBack && backBack) {
    primary_->ClearSurface(0);
    back_->ClearSurface(0);
    primary_->AttachPalette(palette_.get());
    back_->AttachPalette(palette_.get());
    // Restore notices and OnRestoreSurface run with DefaultColorTable in the palette. ColorTable
    // goes back afterwards.
    SetColorTable(DefaultColorTable);
    NotifyEventList(dnRestored);
    DoRestoreSurface();
    SetColorTable(ColorTable);
  }
}

bool TCustomDXDraw::CheckSurfaces() {
  if (!initialized_ || updating_ || !primary_ || !primary_->IDDSurface()) return false;
  // Any result other than DDERR_SURFACELOST counts as usable. A lost surface is restored and then
  // must report DD_OK.
  if (primary_->ISurface()->IsLost() != DDERR_SURFACELOST) return true;
  RestoreDisplay();
  return primary_->ISurface()->IsLost() == DD_OK;
}

bool TCustomDXDraw::IsDrawable() {
  // Also restores lost surfaces as a side effect, through CheckSurfaces.
  return initialized_ && !updating_ && back_ && back_->IDDSurface() && CheckSurfaces();
}

void TCustomDXDraw::Present() {
  if (initialized_ && !updating_ && CheckSurfaces()) driver_->Present();
}

// ---- what the driver makes ------------------------------------------------------------

void TCustomDXDraw::SetPrimarySurface(std::unique_ptr<TDirectDrawSurface> Surface) {
  // Called by the driver; assigning frees any surface held before.
  primary_ = std::move(Surface);
}

void TCustomDXDraw::SetBackSurface(std::unique_ptr<TDirectDrawSurface> Surface) {
  back_ = std::move(Surface);
}

void TCustomDXDraw::SetClipper(std::unique_ptr<TDirectDrawClipper> Clipper) {
  clipper_ = std::move(Clipper);
}

void TCustomDXDraw::SetPalette(std::unique_ptr<TDirectDrawPalette> Palette) {
  palette_ = std::move(Palette);
}

void TCustomDXDraw::SetBackInSystemMemory(bool Value) {
  // Changes only the effective set. Options keeps its value, and the next stop recomputes
  // doSystemMemory from it.
  if (Value)
    effective_.Include(doSystemMemory);
  else
    effective_.Exclude(doSystemMemory);
}

void TCustomDXDraw::RemakeBackSurface(int32_t Width, int32_t Height,
                                      const std::function<void()>& Remake) {
  // The new size is stored first, so Remake and the handlers see it.
  surfaceWidth_ = Width;
  surfaceHeight_ = Height;
  // Counts as a start: a target added meanwhile is not told of a restore.
  ++startUpDepth_;
  const TScopeExit remade([this] { --startUpDepth_; });
  NotifyEventList(dnSurfaceFinalizing);
  if (surfaceEventRaised_) {
    surfaceEventRaised_ = false;
    DoFinalizeSurface();
  }
  Remake();
  NotifyEventList(dnSurfaceInitialized);
  surfaceEventRaised_ = true;
  DoInitializeSurface();
}

// ---- palette -------------------------------------------------------------------------

void TCustomDXDraw::SetColorTable(const TColorTable& Table) {
  // Without a running display or a palette (a non-palette mode) nothing happens.
  if (!initialized_ || !palette_) return;
  std::array<PALETTEENTRY, 256> entries;
  driver_->TableToEntries(Table, entries.data());
  palette_->SetEntries(0, 256, entries.data());
}

void TCustomDXDraw::ApplyPalette() {
  // Waits for the vertical blank only when doWaitVBlank is set and the palette cannot sync itself.
  if (initialized_ && effective_.Contains(doWaitVBlank) &&
      !(ddraw_->DriverCaps.dwPalCaps & DDPCAPS_VSYNC))
    ddraw_->SetLastResult(ddraw_->IDraw()->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr));
  SetColorTable(ColorTable);
}

// ---- notices ---------------------------------------------------------------------------

void TCustomDXDraw::NotifyEventList(TDisplayNotice NotifyType) {
  // Newest first, by index: a target may remove itself (or others) meanwhile.
  for (size_t i = targets_.size(); i-- > 0;) {
    // Skips positions that vanished. With 3 targets, if index 2 removes two, index 1 is skipped
    // and index 0 still runs.
    if (i >= targets_.size()) continue;
    // A copy, so the handler survives its own target's removal during the call.
    const TDXDrawNotifyEvent handler = targets_[i].Handler;
    if (handler) handler(this, NotifyType);
  }
}

void TCustomDXDraw::AddNotifyTarget(TDXDrawNotifyEvent Handler, TComponent* Component) {
  // A component has at most one target, and a repeat replaces the old one. A null component is
  // also a key, so a second target without a component replaces the first.
  RemoveNotifyTarget(Component);
  targets_.push_back(TNotifyTarget{Handler, Component});
  // The component's opRemove later drops its target through Notification.
  if (Component) FreeNotification(Component);
  if (Handler) {
    // A late target catches up: it always hears the size and, while running, the start. It hears
    // dnRestored only outside a start, which sends dnRestored itself at its end.
    Handler(this, dnSurfaceSized);
    if (initialized_) {
      Handler(this, dnInitialized);
      if (startUpDepth_ == 0) Handler(this, dnRestored);
    }
  }
}

void TCustomDXDraw::RemoveNotifyTarget(TComponent* Component) {
  auto it = std::find_if(targets_.begin(), targets_.end(),
                         [Component](const TNotifyTarget& t) { return t.Component == Component; });
  if (it == targets_.end()) return;
  const TDXDrawNotifyEvent handler = it->Handler;
  targets_.erase(it);
  // The removed target is told of the stop only while the display runs.
  if (initialized_ && handler) handler(this, dnFinalizing);
}

void TCustomDXDraw::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  // Every target of the freed component is dropped.
  if (operation != opRemove) return;
  // Its handler would call into what is gone: no notice.
  targets_.erase(std::remove_if(targets_.begin(), targets_.end(),
                                [component](const TNotifyTarget& t) { return t.Component == component; }),
                 targets_.end());
}

// ---- events -----------------------------------------------------------------------------

void TCustomDXDraw::DoFinalize() {
  // Each Do* method raises its event only when a handler is set.
  if (OnFinalize) OnFinalize(this);
}
void TCustomDXDraw::DoFinalizeSurface() {
  if (OnFinalizeSurface) OnFinalizeSurface(this);
}
void TCustomDXDraw::DoInitialize() {
  if (OnInitialize) OnInitialize(this);
}
void TCustomDXDraw::DoInitializeSurface() {
  if (OnInitializeSurface) OnInitializeSurface(this);
}
void TCustomDXDraw::DoInitializing() {
  if (OnInitializing) OnInitializing(this);
}
void TCustomDXDraw::DoRestoreSurface() {
  if (OnRestoreSurface) OnRestoreSurface(this);
}

// ---- painting ---------------------------------------------------------------------------

void TCustomDXDraw::Paint() {
  // At design time only a placeholder is painted; no display runs then.
  if (IsDesigning()) {
    PaintPlaceholder();
    return;
  }
  {
    // The window was uncovered: show the last frame now, without waiting for the blank.
    const bool waitVBlank = effective_.Contains(doWaitVBlank);
    // The guard puts doWaitVBlank back even when Present raises.
    effective_.Exclude(doWaitVBlank);
    const TScopeExit restore([this, waitVBlank] {
      if (waitVBlank) effective_.Include(doWaitVBlank);
    });
    Present();
  }
  // A running display whose back surface is not in system memory also repaints the parent.
  if (initialized_ && !effective_.Contains(doSystemMemory) && Parent()) Parent()->Invalidate();
}

void TCustomDXDraw::PaintPlaceholder() {
  TCanvas* canvas = Canvas();
  const int w = Width(), h = Height();
  canvas->Brush()->SetStyle(bsClear);
  canvas->Pen()->SetColor(clBlack);
  canvas->Pen()->SetStyle(psDash);
  canvas->Rectangle(0, 0, w, h);
  canvas->Pen()->SetStyle(psSolid);
  canvas->Pen()->SetColor(static_cast<TColor>(0x808080));
  canvas->MoveTo(0, 0);
  canvas->LineTo(w, h);
  canvas->MoveTo(0, h);
  canvas->LineTo(w, 0);
  const std::string name = Format("(%s)", ClassName());
  canvas->Brush()->SetColor(clBtnFace);
  canvas->Brush()->SetStyle(bsSolid);
  // Centred: for a 100 by 100 control and a text 40 wide, x = 50 - 20 = 30.
  canvas->TextOut(w / 2 - canvas->TextWidth(name) / 2, h / 2 - canvas->TextHeight(name) / 2, name);
}
