#pragma once
// The root of the platform's reference-counted interfaces (DirectDraw, and the
// services that follow), and the types their calls share.
#include <cstdint>

#include <vantir/platform/base/WinTypes.h>

using ULONG = uint32_t;
using HANDLE = void*;

// The root of every platform interface: objects count their references and free
// themselves when the last one is released.
struct IUnknown {
  virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};

inline constexpr GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000,
                                      {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
