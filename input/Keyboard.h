#pragma once
// The keyboard device: keys by virtual-key code (through DirectInput by scan code, or
// the window system's key state), turned into input states by the key table.
#include <array>
#include <cstdint>

#include <vantir/input/CustomInput.h>

// For each input state, up to three virtual-key codes; 0 is no key.
using TKeyAssign = std::array<int32_t, 3>;
using TKeyAssignList = std::array<TKeyAssign, kInputStateCount>;
// The stored key table: 36 x 3 little-endian 32-bit codes.
inline constexpr int kKeyAssignStoredSize = kInputStateCount * 3 * 4;

// Cursor keys, the keypad and H J K L for the directions; Z / Space, X / Enter, F2.
TKeyAssignList DefaultAssigns();
// The virtual key of a DirectInput keyboard scan code; 0 for keys without one.
int32_t ScanCodeToVirtualKey(int scanCode);

// The keyboard as an input device; Assigns says which keys give which input state.
class TKeyboard : public TCustomInput {
  VANTIR_CLASS(TKeyboard)
 public:
  explicit TKeyboard(TCustomDXInput* owner);

  // By virtual-key code, bit 7 while the key is down.
  std::array<BYTE, 256> KeyStates{};
  TKeyAssignList Assigns{};

  // Only codes 1 to 255 can be pressed.
  bool KeyPressed(int32_t code) const;

  void CloseDevice() override;
  void OpenDevice() override;
  void PollDevice() override;

 protected:
  void DefineProperties(TFiler& filer) override;

 private:
  void ReadAssigns(TStream& stream);
  void WriteAssigns(TStream& stream);
  std::array<BYTE, 256> scanStates_{};
};
