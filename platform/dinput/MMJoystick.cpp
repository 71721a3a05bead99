/*
 * Serves the multimedia joystick calls from the shared joystick list through a fixed table of 16
 * slots, where a device's slot index is its joystick number. joyGetDevCapsA refreshes the table:
 * it frees slots whose devices left and puts new devices in the lowest free slot. joyGetPosEx only
 * reads the table as it stands, so a device can be read only after a caps call has numbered it.
 * The slots hold weak pointers, so holding a number never keeps a device alive.
 */
#include <vantir/platform/dinput/MMJoystick.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

#include <vantir/platform/dinput/Joysticks.h>

namespace {

constexpr UINT kSlots = 16;

std::array<std::weak_ptr<TJoystickDevice>, kSlots>& Slots() {
  static std::array<std::weak_ptr<TJoystickDevice>, kSlots> slots;
  return slots;
}

// Frees the numbers of devices that went, and numbers the new ones.
void RefreshSlots() {
  auto& slots = Slots();
  const auto attached = AttachedJoysticks();
  for (auto& slot : slots) {
    const auto device = slot.lock();
    // A slot is freed when its device was destroyed, or when it is alive but no longer in the
    // attached list.
    if (!device || std::find(attached.begin(), attached.end(), device) == attached.end()) slot.reset();
  }
  for (const auto& device : attached) {
    const bool numbered =
        std::any_of(slots.begin(), slots.end(), [&](const auto& s) { return s.lock() == device; });
    // A device already numbered keeps its slot.
    if (numbered) continue;
    // Takes the lowest expired slot. With all 16 taken, the device stays unnumbered.
    for (auto& slot : slots)
      if (slot.expired()) {
        slot = device;
        break;
      }
  }
}

// Shifts the signed reading onto 0 to 65535: -32768 gives 0, 0 gives 32768 and 32767 gives 65535.
// The clamp keeps larger raw values from wrapping.
DWORD Position(int32_t raw) { return static_cast<DWORD>(std::clamp(raw, -32768, 32767) + 32768) & 0xFFFF; }

}  // namespace

UINT joyGetNumDevs() { return kSlots; }

UINT joyGetDevCapsA(UINT id, JOYCAPSA* caps, UINT size) {
  if (!caps || size != sizeof(JOYCAPSA)) return MMSYSERR_INVALPARAM;
  if (id >= kSlots) return JOYERR_PARMS;
  RefreshSlots();
  const auto device = Slots()[id].lock();
  if (!device) return JOYERR_UNPLUGGED;
  *caps = JOYCAPSA{};
  std::snprintf(caps->szPname, sizeof caps->szPname, "%s", device->Name().c_str());
  // Only the six X, Y, Z, R, U, V axes are reported; further axes are dropped.
  const int axes = std::min(device->AxisCount(), 6);
  caps->wXmax = caps->wYmax = caps->wZmax = caps->wRmax = caps->wUmax = caps->wVmax = 0xFFFF;
  caps->wNumButtons = static_cast<UINT>(std::min(device->ButtonCount(), 32));
  caps->wMaxButtons = 32;
  caps->wPeriodMin = 10;
  caps->wPeriodMax = 1000;
  caps->wMaxAxes = 6;
  caps->wNumAxes = static_cast<UINT>(axes);
  static constexpr UINT axisCaps[6] = {0, 0, JOYCAPS_HASZ, JOYCAPS_HASR, JOYCAPS_HASU, JOYCAPS_HASV};
  // X and Y carry no flag, so four axes give JOYCAPS_HASZ | JOYCAPS_HASR.
  for (int a = 0; a < axes; ++a) caps->wCaps |= axisCaps[a];
  if (device->PovCount() > 0) caps->wCaps |= JOYCAPS_HASPOV | JOYCAPS_POVCTS;
  return JOYERR_NOERROR;
}

UINT joyGetPosEx(UINT id, JOYINFOEX* info) {
  if (!info || info->dwSize != sizeof(JOYINFOEX)) return MMSYSERR_INVALPARAM;
  if (id >= kSlots) return JOYERR_PARMS;
  // RefreshSlots is not called here, since AttachedJoysticks builds a vector on every call.
  const auto device = Slots()[id].lock();
  TJoystickReading reading;
  if (!device || !device->Read(reading)) return JOYERR_UNPLUGGED;
  const DWORD flags = info->dwFlags;
  const int axes = std::min(device->AxisCount(), 6);
  DWORD* const positions[6] = {&info->dwXpos, &info->dwYpos, &info->dwZpos,
                               &info->dwRpos, &info->dwUpos, &info->dwVpos};
  for (int a = 0; a < 6; ++a)
    if (flags & (JOY_RETURNX << a)) *positions[a] = a < axes ? Position(reading.Axes[a]) : 0x7FFF;
  if (flags & JOY_RETURNBUTTONS) {
    info->dwButtons = 0;
    info->dwButtonNumber = 0;
    const int buttons = std::min(device->ButtonCount(), 32);
    // Only the first 32 buttons fit the mask. For example, buttons 0 and 2 down give mask 5 and
    // number 2.
    for (int b = 0; b < buttons; ++b)
      if (reading.Buttons[b]) {
        info->dwButtons |= 1u << b;
        ++info->dwButtonNumber;
      }
  }
  if (flags & JOY_RETURNPOV)
    info->dwPOV = device->PovCount() > 0 && reading.Povs[0] >= 0 ? static_cast<DWORD>(reading.Povs[0]) : JOY_POVCENTERED;
  return JOYERR_NOERROR;
}
