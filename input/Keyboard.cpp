/*
 * Reads the keyboard through a DirectInput keyboard device, turning its scan-code buffer into
 * virtual-key slots, or, when no DirectInput object exists, from the window system's key state.
 * Each poll rebuilds KeyStates and then derives States by testing the three codes assigned to each
 * input state. The key table goes through the filer as a fixed block of little-endian codes, under
 * the current property name and, for reading only, an older one. OpenDevice has to succeed before
 * PollDevice reports anything.
 */
#include <vantir/input/Keyboard.h>

#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/Streams.h>
#include <vantir/input/CustomDXInput.h>

VANTIR_DEFINE_CLASS(TKeyboard, TCustomInput, [](auto&) {})

namespace {

// Punctuation keys read as the character they type unshifted, so they share codes
// with other keys (apostrophe is 39, the Right arrow's code).
constexpr std::array<BYTE, 256> MakeScanCodeTable() {
  // Indexed by DirectInput scan code and valued by virtual-key code; it is built at compile time,
  // and every scan code not set here stays 0, meaning no key.
  std::array<BYTE, 256> t{};
  t[1] = 27;
  for (int i = 0; i < 9; ++i) t[2 + i] = static_cast<BYTE>('1' + i);
  t[11] = '0';
  t[13] = 61;
  t[14] = 8;
  t[15] = 9;
  const char top[] = "QWERTYUIOP";
  for (int i = 0; i < 10; ++i) t[16 + i] = static_cast<BYTE>(top[i]);
  t[26] = 91;
  t[27] = 93;
  t[28] = 13;
  t[29] = 17;
  const char middle[] = "ASDFGHJKL";
  for (int i = 0; i < 9; ++i) t[30 + i] = static_cast<BYTE>(middle[i]);
  t[39] = 59;
  t[40] = 39;
  t[42] = 16;
  t[43] = 92;
  const char bottom[] = "ZXCVBNM";
  for (int i = 0; i < 7; ++i) t[44 + i] = static_cast<BYTE>(bottom[i]);
  t[51] = 44;
  t[52] = 46;
  t[53] = 47;
  t[54] = 16;
  t[55] = 42;
  t[56] = 18;
  t[57] = 32;
  t[58] = 20;
  for (int i = 0; i < 10; ++i) t[59 + i] = static_cast<BYTE>(112 + i);
  t[69] = 144;
  t[70] = 145;
  t[71] = 103; t[72] = 104; t[73] = 105;
  t[74] = 109;
  t[75] = 100; t[76] = 101; t[77] = 102;
  t[78] = 107;
  t[79] = 97; t[80] = 98; t[81] = 99;
  t[82] = 96;
  t[83] = 110;
  t[87] = 122;
  t[88] = 123;
  t[156] = 13;
  t[157] = 17;
  t[181] = 111;
  t[184] = 18;
  t[199] = 36; t[200] = 38; t[201] = 33;
  t[203] = 37; t[205] = 39;
  t[207] = 35; t[208] = 40; t[209] = 34;
  t[210] = 45; t[211] = 46;
  t[219] = 91; t[220] = 92; t[221] = 93;
  return t;
}
constexpr std::array<BYTE, 256> kScanCodeToVirtualKey = MakeScanCodeTable();

}  // namespace

// Codes outside 0 to 255 give 0 rather than reading past the table.
int32_t ScanCodeToVirtualKey(int scanCode) {
  return scanCode >= 0 && scanCode < 256 ? kScanCodeToVirtualKey[static_cast<size_t>(scanCode)] : 0;
}

TKeyAssignList DefaultAssigns() {
  TKeyAssignList table{};
  auto set = [&](TInputState s, TKeyAssign keys) { table[s] = keys; };
  set(inUp, {'K', VK_UP, 104});
  set(inDown, {'J', VK_DOWN, 98});
  set(inLeft, {'H', VK_LEFT, 100});
  set(inRight, {'L', VK_RIGHT, 102});
  set(inButton1, {'Z', VK_SPACE, 0});
  set(inButton2, {'X', VK_RETURN, 0});
  set(inButton9, {VK_F2, 0, 0});
  return table;
}

// The key table starts as DefaultAssigns; a stored form replaces it through ReadAssigns.
TKeyboard::TKeyboard(TCustomDXInput* owner) : TCustomInput(owner), Assigns(DefaultAssigns()) {}

bool TKeyboard::KeyPressed(int32_t code) const {
  return code >= 1 && code <= 255 && (KeyStates[static_cast<size_t>(code)] & 0x80) != 0;
}

void TKeyboard::DefineProperties(TFiler& filer) {
  TCustomInput::DefineProperties(filer);
  // An early misspelling that stored forms may still hold: read, never written.
  filer.DefineBinaryProperty("Aissgns", [this](TStream& s) { ReadAssigns(s); }, nullptr, false);
  filer.DefineBinaryProperty(
      "Assigns", [this](TStream& s) { ReadAssigns(s); }, [this](TStream& s) { WriteAssigns(s); }, true);
}

void TKeyboard::ReadAssigns(TStream& stream) {
  BYTE raw[kKeyAssignStoredSize];
  stream.ReadBuffer(raw, sizeof raw);  // a short table fails with the read error
  TKeyAssignList table;
  // Code i belongs to input state i / 3, slot i % 3, at bytes 4i to 4i + 3 with the lowest byte
  // first; i = 7 is state 2, slot 1, bytes 28 to 31.
  for (size_t i = 0; i < static_cast<size_t>(kInputStateCount) * 3; ++i) {
    const BYTE* p = raw + i * 4;
    table[i / 3][i % 3] = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                               static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
  }
  // Assigns is replaced only once the whole block has been read and decoded.
  Assigns = table;
}

void TKeyboard::WriteAssigns(TStream& stream) {
  BYTE raw[kKeyAssignStoredSize];
  // Writes the same layout ReadAssigns decodes, so a written table reads back unchanged.
  for (size_t i = 0; i < static_cast<size_t>(kInputStateCount) * 3; ++i) {
    const auto v = static_cast<uint32_t>(Assigns[i / 3][i % 3]);
    for (size_t b = 0; b < 4; ++b) raw[i * 4 + b] = static_cast<BYTE>(v >> (8 * b));
  }
  stream.WriteBuffer(raw, sizeof raw);
}

void TKeyboard::CloseDevice() {
  // Clearing first means a closed keyboard reports no key down.
  KeyStates.fill(0);
  TCustomInput::CloseDevice();
}

void TKeyboard::OpenDevice() {
  // Closing first lets OpenDevice be called again to reopen from a clean state.
  CloseDevice();
  if (!Enabled() || Owner()->IsDesigning()) return;
  // With no DirectInput object device_ stays null, and PollDevice falls back to GetKeyboardState.
  if (IDirectInputA* directInput = Owner()->DirectInput()) {
    // Without a keyboard device the keyboard stays closed; the key state is not a stand-in.
    if (directInput->CreateDevice(GUID_SysKeyboard, &device_, nullptr) != DI_OK || !device_) {
      device_ = nullptr;
      return;
    }
    device_->SetDataFormat(&c_dfDIKeyboard);
  }
  // Set on both paths; a failed CreateDevice returns before the base OpenDevice runs, so the
  // device stays closed.
  deviceButtons_ = 32;
  TCustomInput::OpenDevice();
}

void TKeyboard::PollDevice() {
  // Cleared before the early return, so a closed or shut-out keyboard reports neither keys nor
  // states.
  KeyStates.fill(0);
  States = {};
  if (!Opened() || ShutOut()) return;
  if (device_) {
    // Each down scan code sets its virtual-key slot; scan codes without one land on slot 0, which
    // KeyPressed never reports.
    if (ReadDeviceState(256, scanStates_.data()))
      for (size_t c = 0; c < 256; ++c)
        if (scanStates_[c] & 0x80) KeyStates[static_cast<size_t>(ScanCodeToVirtualKey(static_cast<int>(c)))] = 0x80;
  } else {
    GetKeyboardState(KeyStates);
  }
  // A state is on when any of its three codes is down; zero entries never match, and break stops
  // at the first hit.
  for (int s = 0; s < kInputStateCount; ++s)
    for (int32_t code : Assigns[static_cast<size_t>(s)])
      if (KeyPressed(code)) {
        States.Include(static_cast<TInputState>(s));
        break;
      }
}
