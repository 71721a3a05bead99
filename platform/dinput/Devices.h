#pragma once
// The software DirectInput's devices (private to platform/dinput): a device reads
// one source (the keyboard, the mouse or a joystick) through the objects the source
// offers, and lays them out in the caller's data format.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <vantir/platform/dinput/DInput.h>
#include <vantir/platform/dinput/Joysticks.h>

namespace dinput {

// An object a device offers, with the settings of an axis.
struct TDeviceObject {
  const GUID* Type = nullptr;  // GUID_XAxis, GUID_Button, GUID_Key, ...
  DWORD NativeOffset = 0;      // in the platform's standard format of the device kind
  DWORD TypeFlags = 0;         // DIDFT_* kind with DIDFT_MAKEINSTANCE(n)
  std::string Name;
  LONG Min = 0;
  LONG Max = 0xFFFF;
  DWORD DeadZone = 0;       // hundredths of a percent
  DWORD Saturation = 10000;
  bool IsAxis() const { return (TypeFlags & DIDFT_AXIS) != 0; }
  bool IsRelative() const { return (TypeFlags & DIDFT_RELAXIS) != 0; }
  bool IsPov() const { return (TypeFlags & DIDFT_POV) != 0; }
};

// What a device reads: one value per object (axes in the source's own terms, buttons
// 0 or 1, points of view in hundredths of a degree or -1).
class TSource {
 public:
  virtual ~TSource() = default;
  virtual DWORD DevType() const = 0;
  virtual GUID Instance() const = 0;
  virtual GUID Product() const = 0;
  virtual std::string Name() const = 0;
  // Polled sources are read by Poll; the others by every GetDeviceState.
  virtual bool Polled() const { return false; }
  // Identifies the physical device, for exclusive access.
  virtual const void* Physical() const = 0;
  // False when the device is gone or failed. Must not allocate.
  virtual bool Read(std::vector<int64_t>& values) = 0;
  virtual bool Attached() const { return true; }
  std::vector<TDeviceObject> Objects;
};

std::unique_ptr<TSource> MakeKeyboardSource();
std::unique_ptr<TSource> MakeMouseSource();
std::unique_ptr<TSource> MakeJoystickSource(std::shared_ptr<TJoystickDevice> device);

void DescribeSource(const TSource& source, DIDEVICEINSTANCEA& instance);

// A raw joystick axis (-32768 to 32767) through dead zone and saturation onto the
// object's range.
LONG ScaleAxis(int64_t raw, const TDeviceObject& object);

class TDevice final : public IDirectInputDevice2A {
 public:
  explicit TDevice(std::unique_ptr<TSource> source);

  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override;

  HRESULT GetCapabilities(DIDEVCAPS* caps) override;
  HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* context, DWORD flags) override;
  HRESULT GetProperty(DIPROPERTY property, DIPROPHEADER* header) override;
  HRESULT SetProperty(DIPROPERTY property, const DIPROPHEADER* header) override;
  HRESULT Acquire() override;
  HRESULT Unacquire() override;
  HRESULT GetDeviceState(DWORD size, void* data) override;
  HRESULT SetDataFormat(const DIDATAFORMAT* format) override;
  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
  HRESULT GetDeviceInfo(DIDEVICEINSTANCEA* instance) override;
  HRESULT Poll() override;

 private:
  ~TDevice();
  struct TMapping {
    DWORD Offset;  // in the caller's format
    size_t Object;
  };
  bool InForeground() const;
  // The objects a property header names (none: not found).
  HRESULT FindObjects(const DIPROPHEADER* header, std::vector<size_t>& found) const;
  HRESULT ReadSource();

  ULONG refs_ = 1;
  std::unique_ptr<TSource> source_;
  std::vector<TMapping> format_;
  bool formatSet_ = false;
  DWORD dataSize_ = 0;
  bool relativeAxes_ = false;
  HWND window_ = nullptr;
  DWORD cooperation_ = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
  bool acquired_ = false;
  bool lastReadFailed_ = false;
  bool autoCenter_ = true;
  std::vector<int64_t> values_;    // the latest reading
  std::vector<int64_t> previous_;  // of relative axes, at the previous state
};

}  // namespace dinput
