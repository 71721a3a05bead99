/*
 * Holds the full-screen mode a display asks for and picks a mode the driver can set. Modes()
 * enumerates the driver's modes on first use, through the running DirectDraw object or a temporary
 * one, and sorts them. SelectMode first tries the exact mode, then searches the sorted list under
 * the Fixed* rules. TrySetMode applies a mode and records it. Setting a mode needs the owner's
 * running DirectDraw object.
 */
#include <vantir/display/DXDrawDisplay.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include <vantir/components/DXConsts.h>
#include <vantir/framework/ClassBuilder.h>

VANTIR_DEFINE_CLASS(TDXDrawDisplayMode, TCollectionItem, [](auto&) {})
VANTIR_DEFINE_CLASS(TDXDrawDisplay, TPersistent, [](auto& c) {
  c.Property("BitCount", &TDXDrawDisplay::BitCount, &TDXDrawDisplay::SetBitCount).Default = 8;
  // No stored default: written whatever their value.
  c.Property("FixedBitCount", &TDXDrawDisplay::FixedBitCount);
  c.Property("FixedRatio", &TDXDrawDisplay::FixedRatio);
  c.Property("FixedSize", &TDXDrawDisplay::FixedSize);
  c.Property("Height", &TDXDrawDisplay::Height, &TDXDrawDisplay::SetHeight).Default = 480;
  c.Property("Width", &TDXDrawDisplay::Width, &TDXDrawDisplay::SetWidth).Default = 640;
})

TDXDrawDisplay::TDXDrawDisplay(TDXDrawDisplayOwner* owner)
    : owner_(owner), modes_(new TCollection(TDXDrawDisplayMode::StaticClass(), this)) {}

// modes_ is owned here as a raw pointer, made in the constructor.
TDXDrawDisplay::~TDXDrawDisplay() { delete modes_; }

void TDXDrawDisplay::Assign(TPersistent* source) {
  // Copies only the settings; the owner and the enumerated mode list stay as they were.
  if (auto* other = dynamic_cast<TDXDrawDisplay*>(source)) {
    if (other == this) return;
    bitCount_ = other->bitCount_;
    height_ = other->height_;
    width_ = other->width_;
    FixedBitCount = other->FixedBitCount;
    FixedRatio = other->FixedRatio;
    FixedSize = other->FixedSize;
    return;
  }
  TPersistent::Assign(source);
}

void TDXDrawDisplay::SetBitCount(int32_t value) {
  if (value != 8 && value != 16 && value != 24 && value != 32)
    throw EDirectDrawError(SBitCountNotAllowed);
  bitCount_ = value;
}

// Negative sizes are clamped to 0.
void TDXDrawDisplay::SetWidth(int32_t value) { width_ = std::max(value, 0); }

void TDXDrawDisplay::SetHeight(int32_t value) { height_ = std::max(value, 0); }

TCollection* TDXDrawDisplay::Modes() {
  // An enumeration that found nothing leaves the list empty, so the next access enumerates again.
  if (modes_->Count() == 0) FillModes();
  return modes_;
}

void TDXDrawDisplay::FillModes() {
  modes_->Clear();
  // Without a running display, a temporary DirectDraw object on the owner's driver is made, and it
  // is freed on return.
  TDirectDraw* dd = owner_ ? owner_->DisplayDirectDraw() : nullptr;
  std::unique_ptr<TDirectDraw> temporary;
  if (!dd) {
    temporary = std::make_unique<TDirectDraw>(owner_ ? owner_->DisplayDriverGUID() : nullptr);
    dd = temporary.get();
  }
  dd->SetLastResult(dd->IDraw()->EnumDisplayModes(
      0, nullptr, modes_, [](DDSURFACEDESC* mode, void* context) -> HRESULT {
        // The context is modes_, passed as the enumeration's context argument.
        auto* item = static_cast<TDXDrawDisplayMode*>(static_cast<TCollection*>(context)->Add());
        item->SurfaceDesc = *mode;
        return DDENUMRET_OK;
      }));

  std::vector<TDXDrawDisplayMode*> sorted;
  for (int i = 0; i < modes_->Count(); ++i)
    sorted.push_back(static_cast<TDXDrawDisplayMode*>(modes_->Items(i)));
  // A stable sort keeps the platform's order among equal modes; SetIndex then moves each item into
  // that order.
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) {
    if (a->Width() != b->Width()) return a->Width() < b->Width();
    if (a->Height() != b->Height()) return a->Height() < b->Height();
    return a->BitCount() < b->BitCount();
  });
  modes_->BeginUpdate();
  for (size_t i = 0; i < sorted.size(); ++i) sorted[i]->SetIndex(static_cast<int>(i));
  modes_->EndUpdate();
}

int TDXDrawDisplay::IndexOfMode(int32_t Width, int32_t Height, int32_t BitCount) {
  for (int i = 0; i < ModeCount(); ++i) {
    const TDXDrawDisplayMode* m = Mode(i);
    if (m->Width() == Width && m->Height() == Height && m->BitCount() == BitCount) return i;
  }
  return -1;
}

// Without a running DirectDraw object nothing is tried. The stored size and bit count change only
// when the platform returns DD_OK.
bool TDXDrawDisplay::TrySetMode(int32_t Width, int32_t Height, int32_t BitCount) {
  TDirectDraw* dd = owner_ ? owner_->DisplayDirectDraw() : nullptr;
  if (!dd) return false;
  dd->SetLastResult(dd->IDraw()->SetDisplayMode(static_cast<DWORD>(Width),
                                                static_cast<DWORD>(Height),
                                                static_cast<DWORD>(BitCount)));
  if (dd->LastResult() != DD_OK) return false;
  width_ = Width;
  height_ = Height;
  bitCount_ = BitCount;
  return true;
}

bool TDXDrawDisplay::Search(int32_t Width, int32_t Height, int32_t BitCount, bool ratio) {
  int32_t bestW = std::numeric_limits<int32_t>::max();
  int32_t bestH = std::numeric_limits<int32_t>::max();
  int32_t bestBits = BitCount;
  bool found = false;
  for (int i = 0; i < ModeCount(); ++i) {
    const TDXDrawDisplayMode* m = Mode(i);
    // Because the list is sorted ascending, a mode of the same size as the best one replaces it,
    // so the highest bit count at that size wins.
    if (m->Width() > bestW || m->Height() > bestH) continue;
    if (ratio && static_cast<double>(m->Width()) / m->Height() !=
                     static_cast<double>(Width) / Height)
      continue;
    if (FixedSize ? (m->Width() != Width || m->Height() != Height)
                  : (m->Width() < Width || m->Height() < Height))
      continue;
    if (FixedBitCount) {
      if (m->BitCount() != BitCount) continue;
    } else if ((m->BitCount() < 9 || BitCount < 9) && m->BitCount() < BitCount) {
      continue;
    }
    bestW = m->Width();
    bestH = m->Height();
    bestBits = m->BitCount();
    found = true;
  }
  if (!found) return false;
  // Example: asked 800x600x16, with modes 640x480x16, 800x600x8, 800x600x16, 800x600x32 and
  // 1024x768x16. The 640 mode is too small, 800x600x8 is too shallow, 800x600x16 and then
  // 800x600x32 become the best, and 1024 is larger. Since 800x600x16 exists, 16 bits is taken
  // instead of 32.
  if (bestBits != BitCount && IndexOfMode(bestW, bestH, BitCount) != -1) bestBits = BitCount;
  return TrySetMode(bestW, bestH, bestBits);
}

// Bad sizes or bit counts give false without touching the display. Search is run with the ratio
// kept first, and without it only as a fallback.
bool TDXDrawDisplay::SelectMode(int32_t Width, int32_t Height, int32_t BitCount) {
  if (Width <= 0 || Height <= 0) return false;
  if (BitCount != 8 && BitCount != 16 && BitCount != 24 && BitCount != 32) return false;
  if (TrySetMode(Width, Height, BitCount)) return true;
  if (FixedRatio && Search(Width, Height, BitCount, true)) return true;
  return Search(Width, Height, BitCount, false);
}
