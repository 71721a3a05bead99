/*
 * Implements a DirectInput device over a TSource. Raw values are read from the source into
 * values_, and the data format set by the caller maps object indices to byte offsets.
 * GetDeviceState converts each mapped value: axes are scaled with dead zone, saturation and range,
 * points of view are written as DWORDs, and buttons as 0x80 or 0. SetDataFormat must come before
 * Acquire, and format, cooperative level and axis properties cannot change while acquired.
 * Exclusive access is tracked in one static map shared by all devices. previous_ holds the values
 * behind the last returned state, so relative formats can report changes.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include <vantir/platform/dinput/Devices.h>

namespace dinput {

namespace {

// Devices holding exclusive access, by physical device.
std::unordered_map<const void*, const TDevice*>& ExclusiveHolders() {
  // A function-local static, built on first use. It is keyed by source_->Physical(), so two
  // devices over the same physical device contend for it.
  static std::unordered_map<const void*, const TDevice*> holders;
  return holders;
}

// Climbs parents while the window has WS_CHILD and returns the first non-child window, or null for
// null. SetCooperativeLevel compares the result with the window itself to require a top-level
// window.
HWND TopLevelOf(HWND w) {
  while (w && (GetWindowLongA(w, GWL_STYLE) & WS_CHILD)) w = GetParent(w);
  return w;
}

// Kind 0 in the wanted type matches anything; otherwise any shared kind bit is enough. For
// example, wanted DIDFT_AXIS (3) matches an object typed DIDFT_ABSAXIS (2).
bool KindMatches(DWORD wanted, DWORD have) {
  const DWORD kind = DIDFT_GETTYPE(wanted);
  return kind == 0 || (kind & DIDFT_GETTYPE(have)) != 0;
}

// The instance field 0xFFFF, as set by DIDFT_ANYINSTANCE, matches any instance; otherwise the
// numbers must be equal.
bool InstanceMatches(DWORD wanted, DWORD have) {
  const DWORD instance = DIDFT_GETINSTANCE(wanted);
  return instance == 0xFFFF || instance == DIDFT_GETINSTANCE(have);
}

}  // namespace

// Raw values are taken as -32767..32767, clamped to -1..1, and measured in 0..10000 units against
// dead zone and saturation. With DeadZone 1000, Min 0, Max 65535, raw 3000 gives a magnitude near
// 916, which is inside the dead zone, so the result is the centre 32767.5, rounded to 32768. Raw
// -32767 gives p = -1 and full deflection, which lands on Min.
LONG ScaleAxis(int64_t raw, const TDeviceObject& o) {
  const double p = std::clamp(static_cast<double>(raw) / 32767.0, -1.0, 1.0);
  const double magnitude = std::fabs(p) * 10000.0;
  double fraction;
  // When Saturation is at or below DeadZone, anything outside the dead zone jumps to full
  // deflection, so the divisor below is never zero or negative.
  if (magnitude <= o.DeadZone)
    fraction = 0;
  else if (magnitude >= o.Saturation || o.Saturation <= o.DeadZone)
    fraction = 1;
  else
    fraction = (magnitude - o.DeadZone) / (o.Saturation - o.DeadZone);
  const double centre = (static_cast<double>(o.Min) + o.Max) / 2;
  const double half = (static_cast<double>(o.Max) - o.Min) / 2;
  // The sign comes from p, so a negative reading mirrors the fraction around the centre.
  return static_cast<LONG>(std::lround(centre + (p < 0 ? -fraction : fraction) * half));
}

// The record is reset first, so fields not set here, such as guidFFDriver and the usage fields,
// come back zeroed. snprintf truncates names longer than 259 characters and always terminates
// them. Both name fields take the source's Name.
void DescribeSource(const TSource& source, DIDEVICEINSTANCEA& instance) {
  instance = DIDEVICEINSTANCEA{};
  instance.dwSize = sizeof(DIDEVICEINSTANCEA);
  instance.guidInstance = source.Instance();
  instance.guidProduct = source.Product();
  instance.dwDevType = source.DevType();
  const std::string name = source.Name();
  std::snprintf(instance.tszInstanceName, sizeof instance.tszInstanceName, "%s", name.c_str());
  std::snprintf(instance.tszProductName, sizeof instance.tszProductName, "%s", name.c_str());
}

// The initializers of values_ and previous_ read source_, so source_ must be declared before them.
// Both vectors are indexed by object position everywhere in this file.
TDevice::TDevice(std::unique_ptr<TSource> source)
    : source_(std::move(source)),
      values_(source_->Objects.size()),
      previous_(source_->Objects.size()) {}

// Unacquiring drops any exclusive-holder entry, so the static map never keeps a pointer to a
// deleted device.
TDevice::~TDevice() { Unacquire(); }

// All three interface IDs yield the same pointer, because the object implements Poll for both
// device interfaces.
HRESULT TDevice::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (riid == IID_IUnknown || riid == IID_IDirectInputDeviceA || riid == IID_IDirectInputDevice2A)
    *object = static_cast<IDirectInputDevice2A*>(this);
  else
    return E_NOINTERFACE;
  AddRef();
  return DI_OK;
}

// The object deletes itself when the count reaches zero; the returned count is the only thing the
// caller can use afterwards.
ULONG TDevice::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

// The caller must set dwSize. Everything else is zeroed, then counts are built by classing each
// object as an axis, else a point of view, else a button.
HRESULT TDevice::GetCapabilities(DIDEVCAPS* caps) {
  if (!caps || caps->dwSize != sizeof(DIDEVCAPS)) return DIERR_INVALIDPARAM;
  *caps = DIDEVCAPS{};
  caps->dwSize = sizeof(DIDEVCAPS);
  caps->dwFlags = (source_->Attached() ? DIDC_ATTACHED : 0) | (source_->Polled() ? DIDC_POLLEDDEVICE : 0);
  caps->dwDevType = source_->DevType();
  for (const TDeviceObject& o : source_->Objects) {
    if (o.IsAxis()) ++caps->dwAxes;
    else if (o.IsPov()) ++caps->dwPOVs;
    else ++caps->dwButtons;
  }
  return DI_OK;
}

// Only the kind byte of flags filters; instance bits are ignored. Returning DIENUM_STOP ends the
// walk early, and the call still returns DI_OK.
HRESULT TDevice::EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* context, DWORD flags) {
  if (!callback) return DIERR_INVALIDPARAM;
  for (size_t i = 0; i < source_->Objects.size(); ++i) {
    const TDeviceObject& o = source_->Objects[i];
    if (DIDFT_GETTYPE(flags) && !(DIDFT_GETTYPE(flags) & DIDFT_GETTYPE(o.TypeFlags))) continue;
    DIDEVICEOBJECTINSTANCEA info;
    info.dwSize = sizeof info;
    info.guidType = *o.Type;
    info.dwOfs = o.NativeOffset;
    // Once a format is set, dwOfs is the object's offset in that format; before that, the native
    // offset is reported.
    if (formatSet_) {
      info.dwOfs = 0xFFFFFFFF;  // not in the caller's format
      for (const TMapping& m : format_)
        if (m.Object == i) info.dwOfs = m.Offset;
    }
    info.dwType = o.TypeFlags;
    std::snprintf(info.tszName, sizeof info.tszName, "%s", o.Name.c_str());
    if (callback(&info, context) == DIENUM_STOP) break;
  }
  return DI_OK;
}

// Appends object indices to found. DIPH_DEVICE needs dwObj 0 and yields every object.
// DIPH_BYOFFSET needs a format to be set. DIPH_BYID compares the low 24 bits (kind and instance),
// ignoring flags such as DIDFT_OPTIONAL.
HRESULT TDevice::FindObjects(const DIPROPHEADER* header, std::vector<size_t>& found) const {
  const auto& objects = source_->Objects;
  switch (header->dwHow) {
    case DIPH_DEVICE:
      if (header->dwObj != 0) return DIERR_INVALIDPARAM;
      for (size_t i = 0; i < objects.size(); ++i) found.push_back(i);
      return DI_OK;
    case DIPH_BYOFFSET:
      if (!formatSet_) return DIERR_NOTFOUND;
      for (const TMapping& m : format_)
        if (m.Offset == header->dwObj) found.push_back(m.Object);
      return found.empty() ? DIERR_NOTFOUND : DI_OK;
    case DIPH_BYID:
      for (size_t i = 0; i < objects.size(); ++i)
        if ((objects[i].TypeFlags & 0x00FFFFFF) == (header->dwObj & 0x00FFFFFF)) found.push_back(i);
      return found.empty() ? DIERR_NOTFOUND : DI_OK;
    default: return DIERR_INVALIDPARAM;
  }
}

HRESULT TDevice::GetProperty(DIPROPERTY property, DIPROPHEADER* header) {
  if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER)) return DIERR_INVALIDPARAM;
  if (property == DIPROP_AUTOCENTER) {
    if (header->dwSize != sizeof(DIPROPDWORD) || header->dwHow != DIPH_DEVICE) return DIERR_INVALIDPARAM;
    if (DIDFT_GETTYPE(source_->DevType()) != DIDEVTYPE_JOYSTICK) return DIERR_UNSUPPORTED;
    reinterpret_cast<DIPROPDWORD*>(header)->dwData = autoCenter_ ? 1 : 0;
    return DI_OK;
  }
  if (property != DIPROP_RANGE && property != DIPROP_DEADZONE && property != DIPROP_SATURATION)
    return DIERR_UNSUPPORTED;
  const bool range = property == DIPROP_RANGE;
  // The record size is checked before the header is cast to the larger record. Reading needs a
  // single object, so DIPH_DEVICE is refused; if several objects match, the first is reported.
  if (header->dwSize != (range ? sizeof(DIPROPRANGE) : sizeof(DIPROPDWORD)) || header->dwHow == DIPH_DEVICE)
    return DIERR_INVALIDPARAM;
  std::vector<size_t> found;
  if (const HRESULT hr = FindObjects(header, found); FAILED(hr)) return hr;
  const TDeviceObject& o = source_->Objects[found.front()];
  // Only absolute axes carry range, dead zone and saturation.
  if (!o.IsAxis() || o.IsRelative()) return DIERR_UNSUPPORTED;
  if (range) {
    auto* r = reinterpret_cast<DIPROPRANGE*>(header);
    r->lMin = o.Min;
    r->lMax = o.Max;
  } else {
    reinterpret_cast<DIPROPDWORD*>(header)->dwData = property == DIPROP_DEADZONE ? o.DeadZone : o.Saturation;
  }
  return DI_OK;
}

HRESULT TDevice::SetProperty(DIPROPERTY property, const DIPROPHEADER* header) {
  if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER)) return DIERR_INVALIDPARAM;
  if (property == DIPROP_AUTOCENTER) {
    if (header->dwSize != sizeof(DIPROPDWORD) || header->dwHow != DIPH_DEVICE) return DIERR_INVALIDPARAM;
    if (DIDFT_GETTYPE(source_->DevType()) != DIDEVTYPE_JOYSTICK) return DIERR_UNSUPPORTED;
    const DWORD value = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
    if (value > 1) return DIERR_INVALIDPARAM;
    autoCenter_ = value != 0;
    // The value is still stored, so GetProperty reports it back.
    return DI_PROPNOEFFECT;  // no motor to centre the stick with
  }
  if (property != DIPROP_RANGE && property != DIPROP_DEADZONE && property != DIPROP_SATURATION)
    return DIERR_UNSUPPORTED;
  const bool range = property == DIPROP_RANGE;
  if (header->dwSize != (range ? sizeof(DIPROPRANGE) : sizeof(DIPROPDWORD))) return DIERR_INVALIDPARAM;
  // As with SetDataFormat and SetCooperativeLevel, changes are refused while acquired.
  if (acquired_) return DIERR_ACQUIRED;
  std::vector<size_t> found;
  if (const HRESULT hr = FindObjects(header, found); FAILED(hr)) return hr;
  auto& objects = source_->Objects;
  const bool device = header->dwHow == DIPH_DEVICE;
  // The whole device sets its absolute axes; a single object must be one.
  std::erase_if(found, [&](size_t i) { return !objects[i].IsAxis() || objects[i].IsRelative(); });
  // A device-wide set with no absolute axes returns DI_PROPNOEFFECT; naming a single object that
  // is not an absolute axis is an error.
  if (found.empty()) return device ? DI_PROPNOEFFECT : DIERR_UNSUPPORTED;
  if (range) {
    const auto* r = reinterpret_cast<const DIPROPRANGE*>(header);
    // Equal bounds are rejected too, which keeps half positive in ScaleAxis.
    if (r->lMin >= r->lMax) return DIERR_INVALIDPARAM;
    for (size_t i : found) {
      objects[i].Min = r->lMin;
      objects[i].Max = r->lMax;
    }
  } else {
    const DWORD value = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
    // Dead zone and saturation use the same 0..10000 units as ScaleAxis's magnitude.
    if (value > 10000) return DIERR_INVALIDPARAM;
    for (size_t i : found) (property == DIPROP_DEADZONE ? objects[i].DeadZone : objects[i].Saturation) = value;
  }
  return DI_OK;
}

HRESULT TDevice::SetDataFormat(const DIDATAFORMAT* format) {
  // The data size must be nonzero, a multiple of 4 and at most 0x10000, and a non-empty object
  // list needs its array.
  if (!format || format->dwSize != sizeof(DIDATAFORMAT) || format->dwObjSize != sizeof(DIOBJECTDATAFORMAT) ||
      format->dwDataSize == 0 || format->dwDataSize % 4 != 0 || format->dwDataSize > 0x10000 ||
      (format->dwNumObjs && !format->rgodf))
    return DIERR_INVALIDPARAM;
  if (acquired_) return DIERR_ACQUIRED;
  const auto& objects = source_->Objects;
  std::vector<bool> used(objects.size());
  std::vector<TMapping> mapping;
  for (DWORD k = 0; k < format->dwNumObjs; ++k) {
    const DIOBJECTDATAFORMAT& entry = format->rgodf[k];
    // This first check uses the entry's declared kind. The check after matching uses the object's
    // actual kind, since a kind-0 entry can land on an axis.
    const bool wide = (DIDFT_GETTYPE(entry.dwType) & (DIDFT_AXIS | DIDFT_POV)) != 0;
    if (entry.dwOfs >= format->dwDataSize || (wide && (entry.dwOfs % 4 || entry.dwOfs + 4 > format->dwDataSize)))
      return DIERR_INVALIDPARAM;
    size_t match = objects.size();
    // Each object is mapped at most once, and the first unused object matching GUID, kind and
    // instance wins. Two entries asking for any button therefore get the first and second buttons.
    for (size_t i = 0; i < objects.size() && match == objects.size(); ++i) {
      if (used[i] || (entry.pguid && !(*entry.pguid == *objects[i].Type))) continue;
      if (KindMatches(entry.dwType, objects[i].TypeFlags) && InstanceMatches(entry.dwType, objects[i].TypeFlags))
        match = i;
    }
    if (match == objects.size()) {
      // Optional entries with no match are skipped. Any other unmatched entry fails the whole call
      // and leaves the previous format in place.
      if (entry.dwType & DIDFT_OPTIONAL) continue;
      return DIERR_INVALIDPARAM;
    }
    // Axes and points of view take four bytes, buttons one.
    const bool objectWide = objects[match].IsAxis() || objects[match].IsPov();
    if (objectWide && (entry.dwOfs % 4 || entry.dwOfs + 4 > format->dwDataSize)) return DIERR_INVALIDPARAM;
    used[match] = true;
    mapping.push_back(TMapping{entry.dwOfs, match});
  }
  // The mapping replaces the old one only after every entry has passed. With DIDF_RELAXIS,
  // GetDeviceState reports changes since the previous state.
  format_ = std::move(mapping);
  dataSize_ = format->dwDataSize;
  relativeAxes_ = (format->dwFlags & DIDF_RELAXIS) != 0;
  formatSet_ = true;
  return DI_OK;
}

HRESULT TDevice::SetCooperativeLevel(HWND window, DWORD flags) {
  const DWORD share = flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
  const DWORD place = flags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
  // Exactly one sharing flag and one placement flag must be set, and no bit above 0xF.
  if ((flags & ~0xFu) || (share != DISCL_EXCLUSIVE && share != DISCL_NONEXCLUSIVE) ||
      (place != DISCL_FOREGROUND && place != DISCL_BACKGROUND))
    return DIERR_INVALIDPARAM;
  // Foreground and exclusive levels belong to a top-level window of the program.
  if ((flags & (DISCL_FOREGROUND | DISCL_EXCLUSIVE)) && (!IsWindow(window) || TopLevelOf(window) != window))
    return DIERR_INVALIDPARAM;
  // Only the exact combination of exclusive and background is refused for the keyboard.
  if (DIDFT_GETTYPE(source_->DevType()) == DIDEVTYPE_KEYBOARD && flags == (DISCL_EXCLUSIVE | DISCL_BACKGROUND))
    return DIERR_UNSUPPORTED;
  if (acquired_) return DIERR_ACQUIRED;
  window_ = window;
  cooperation_ = flags;
  return DI_OK;
}

bool TDevice::InForeground() const {
  // Background devices always count as in front. Foreground ones count only while window_ is a
  // live window and is the foreground window.
  return !(cooperation_ & DISCL_FOREGROUND) || (IsWindow(window_) && GetForegroundWindow() == window_);
}

HRESULT TDevice::ReadSource() {
  if (!source_->Read(values_)) {
    // The failure is remembered, so a failed Poll is reported by the next GetDeviceState.
    lastReadFailed_ = true;
    return DIERR_INPUTLOST;
  }
  lastReadFailed_ = false;
  return DI_OK;
}

// Checks run in order: format, already acquired, foreground, then exclusive conflict. A first read
// comes last, and the device registers as holder only after that read succeeds, so a failed
// Acquire leaves no map entry.
HRESULT TDevice::Acquire() {
  if (!formatSet_) return DIERR_INVALIDPARAM;
  if (acquired_) return DI_NOEFFECT;
  if (!InForeground()) return DIERR_OTHERAPPHASPRIO;
  auto& holders = ExclusiveHolders();
  if (cooperation_ & DISCL_EXCLUSIVE) {
    auto it = holders.find(source_->Physical());
    if (it != holders.end() && it->second != this) return DIERR_OTHERAPPHASPRIO;
  }
  // A joystick that is gone cannot be acquired; the first reading starts the state.
  if (FAILED(ReadSource())) return DIERR_INPUTLOST;
  if (cooperation_ & DISCL_EXCLUSIVE) holders[source_->Physical()] = this;
  // Seeding previous_ makes the first relative state a change since Acquire.
  previous_ = values_;
  acquired_ = true;
  return DI_OK;
}

HRESULT TDevice::Unacquire() {
  if (!acquired_) return DI_NOEFFECT;
  acquired_ = false;
  auto& holders = ExclusiveHolders();
  auto it = holders.find(source_->Physical());
  // The entry is erased only if this device holds it; a nonexclusive device shares the key but
  // never removes another device's entry.
  if (it != holders.end() && it->second == this) holders.erase(it);
  return DI_OK;
}

HRESULT TDevice::Poll() {
  if (!acquired_) return DIERR_NOTACQUIRED;
  // Non-polled sources are not read here; GetDeviceState reads them itself.
  if (!source_->Polled()) return DI_NOEFFECT;
  if (!InForeground() || FAILED(ReadSource())) {
    Unacquire();
    return DIERR_INPUTLOST;
  }
  return DI_OK;
}

HRESULT TDevice::GetDeviceState(DWORD size, void* data) {
  if (!data || !formatSet_ || size != dataSize_) return DIERR_INVALIDPARAM;
  if (!acquired_) return DIERR_NOTACQUIRED;
  // Polled sources are not read here, so the state comes from the last Poll, and lastReadFailed_
  // carries a failed poll forward. Any failure leaves the device unacquired.
  if (!InForeground() || (!source_->Polled() && FAILED(ReadSource())) || lastReadFailed_) {
    Unacquire();
    return DIERR_INPUTLOST;
  }
  auto* bytes = static_cast<BYTE*>(data);
  // Bytes not covered by the format stay zero.
  std::memset(bytes, 0, size);
  for (const TMapping& m : format_) {
    const TDeviceObject& o = source_->Objects[m.Object];
    const int64_t v = values_[m.Object];
    if (o.IsAxis()) {
      int64_t out;
      // Relative source axes pass raw counts, or the difference from previous_ in a relative
      // format. Absolute axes are scaled first. For example, with Min -1000, Max 1000, DeadZone 0
      // and Saturation 10000, raw going from 0 to 32767 moves the scaled value from 0 to 1000, and
      // a relative format reports 1000.
      if (o.IsRelative())
        out = relativeAxes_ ? v - previous_[m.Object] : v;
      else
        out = relativeAxes_ ? ScaleAxis(v, o) - ScaleAxis(previous_[m.Object], o) : ScaleAxis(v, o);
      // The result is clamped, because differences of raw 64-bit values can exceed 32 bits.
      const LONG value = static_cast<LONG>(std::clamp<int64_t>(out, INT32_MIN, INT32_MAX));
      std::memcpy(bytes + m.Offset, &value, sizeof value);
    } else if (o.IsPov()) {
      // A negative point-of-view reading is written as 0xFFFFFFFF; others are written as they are.
      const DWORD value = v < 0 ? 0xFFFFFFFFu : static_cast<DWORD>(v);
      std::memcpy(bytes + m.Offset, &value, sizeof value);
    } else {
      // Any nonzero button value is written as pressed (0x80).
      bytes[m.Offset] = v ? 0x80 : 0;
    }
  }
  // previous_ moves only when a state is returned, so relative values measure the change between
  // returned states, not between polls.
  std::copy(values_.begin(), values_.end(), previous_.begin());
  return DI_OK;
}

HRESULT TDevice::GetDeviceInfo(DIDEVICEINSTANCEA* instance) {
  // The caller must set dwSize; DescribeSource overwrites the rest of the record.
  if (!instance || instance->dwSize != sizeof(DIDEVICEINSTANCEA)) return DIERR_INVALIDPARAM;
  DescribeSource(*source_, *instance);
  return DI_OK;
}

}  // namespace dinput
