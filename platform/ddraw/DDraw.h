/*
 * Declares the software DirectDraw: its interfaces, the records and flag constants their calls
 * exchange, the module entry points, and settings that hosts and tests change. A program gets an
 * IDirectDraw from DirectDrawCreate, or by loading the module name that RegisterDirectDrawModule
 * adds to the table. It may ask that object for IDirectDraw4, then creates surfaces, palettes and
 * clippers from either version. Each object is an IUnknown that counts its references. The two
 * versions mirror each other, differing in the surface description they take and the surface
 * interface they hand out. The DDraw* free functions hold driver state with no object of their
 * own.
 */
#pragma once
// DirectDraw in software: the DirectDraw object (two interface versions), surfaces
// (two versions), palettes and clippers over pixel buffers of 8 (palettised), 16
// (5-6-5 or 5-5-5), 24 and 32 bits. The primary surface is the screen. Others
// include the unit header "platform/DirectX.h".
#include <cstddef>
#include <vector>

#include <vantir/platform/base/Unknown.h>
#include <vantir/platform/gdi/WinGdi.h>
#include <vantir/platform/windows/WinUser.h>

// Declared ahead so the interfaces below can name one another: surfaces hand out palettes and
// clippers, and the DirectDraw objects create all three.
struct IDirectDraw;
struct IDirectDraw4;
struct IDirectDrawSurface;
struct IDirectDrawSurface4;
struct IDirectDrawPalette;
struct IDirectDrawClipper;
struct IDirectDrawGammaControl;
using LPDIRECTDRAW = IDirectDraw*;
using LPDIRECTDRAW4 = IDirectDraw4*;
using LPDIRECTDRAWSURFACE = IDirectDrawSurface*;
using LPDIRECTDRAWSURFACE4 = IDirectDrawSurface4*;
using LPDIRECTDRAWPALETTE = IDirectDrawPalette*;
using LPDIRECTDRAWCLIPPER = IDirectDrawClipper*;

// GUID's operator== compares all 16 bytes with memcmp, so a request matches only the exact
// identifier. inline constexpr gives one definition across translation units, with no
// initialisation order to worry about.
inline constexpr GUID IID_IDirectDraw = {0x6C14DB80, 0xA733, 0x11CE,
                                         {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr GUID IID_IDirectDraw4 = {0x9C59509A, 0x39BD, 0x11D1,
                                          {0x8C, 0x4A, 0x00, 0xC0, 0x4F, 0xD9, 0x30, 0xC5}};
inline constexpr GUID IID_IDirectDrawSurface = {
    0x6C14DB81, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr GUID IID_IDirectDrawSurface4 = {
    0x0B2B8630, 0xAD35, 0x11D0, {0x8E, 0xA6, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};
inline constexpr GUID IID_IDirectDrawPalette = {
    0x6C14DB84, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr GUID IID_IDirectDrawClipper = {
    0x6C14DB85, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr GUID IID_IDirectDrawGammaControl = {
    0x69C11C3E, 0xB46B, 0x11D1, {0xAD, 0x7A, 0x00, 0xC0, 0x4F, 0xC2, 0x9B, 0x4E}};

// Result codes.
constexpr HRESULT MakeDDHResult(uint32_t code) { return MakeHResult(0x88760000u | code); }
// MakeDDHResult ORs its number into the low bits of a prefix whose top bit is set, so every such
// code is negative and FAILED holds. For example, code 100 gives 0x88760064.
constexpr HRESULT DD_OK = 0;
// DD_FALSE is 1: SUCCEEDED holds for it, yet it still differs from DD_OK.
constexpr HRESULT DD_FALSE = S_FALSE;
// These reuse the common codes of WinTypes.h, so a caller testing E_INVALIDARG also catches
// DDERR_INVALIDPARAMS.
constexpr HRESULT DDERR_GENERIC = E_FAIL;
constexpr HRESULT DDERR_INVALIDPARAMS = E_INVALIDARG;
constexpr HRESULT DDERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DDERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DDERR_INVALIDCAPS = MakeDDHResult(100);
constexpr HRESULT DDERR_INVALIDCLIPLIST = MakeDDHResult(110);
constexpr HRESULT DDERR_INVALIDMODE = MakeDDHResult(120);
constexpr HRESULT DDERR_INVALIDOBJECT = MakeDDHResult(130);
constexpr HRESULT DDERR_INVALIDPIXELFORMAT = MakeDDHResult(145);
constexpr HRESULT DDERR_INVALIDRECT = MakeDDHResult(150);
constexpr HRESULT DDERR_NOCLIPLIST = MakeDDHResult(205);
constexpr HRESULT DDERR_NOCOLORKEY = MakeDDHResult(215);
constexpr HRESULT DDERR_NOEXCLUSIVEMODE = MakeDDHResult(225);
constexpr HRESULT DDERR_NOTFOUND = MakeDDHResult(255);
constexpr HRESULT DDERR_OUTOFVIDEOMEMORY = MakeDDHResult(380);
constexpr HRESULT DDERR_SURFACEBUSY = MakeDDHResult(430);
constexpr HRESULT DDERR_SURFACELOST = MakeDDHResult(450);
constexpr HRESULT DDERR_INVALIDDIRECTDRAWGUID = MakeDDHResult(561);
constexpr HRESULT DDERR_NOCLIPPERATTACHED = MakeDDHResult(568);
constexpr HRESULT DDERR_NOPALETTEATTACHED = MakeDDHResult(572);
constexpr HRESULT DDERR_BLTFASTCANTCLIP = MakeDDHResult(574);
constexpr HRESULT DDERR_CANTCREATEDC = MakeDDHResult(581);
constexpr HRESULT DDERR_NOTFLIPPABLE = MakeDDHResult(582);
constexpr HRESULT DDERR_NOTLOCKED = MakeDDHResult(584);
constexpr HRESULT DDERR_WRONGMODE = MakeDDHResult(587);
// Sits after DDERR_WRONGMODE although its number is smaller; the list is not sorted by code.
constexpr HRESULT DDERR_CANTDUPLICATE = MakeDDHResult(583);
constexpr HRESULT DDERR_NOTPALETTIZED = MakeDDHResult(589);
constexpr HRESULT DDERR_DCALREADYCREATED = MakeDDHResult(620);
constexpr HRESULT DDERR_NODC = MakeDDHResult(586);
constexpr HRESULT DDERR_NOHWND = MakeDDHResult(569);

// Surface description flags.
constexpr DWORD DDSD_CAPS = 0x00000001;
// Each bit says which description field holds meaning, and bits combine by OR: DDSD_CAPS |
// DDSD_HEIGHT | DDSD_WIDTH is 0x7.
constexpr DWORD DDSD_HEIGHT = 0x00000002;
constexpr DWORD DDSD_WIDTH = 0x00000004;
constexpr DWORD DDSD_PITCH = 0x00000008;
constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x00000020;
constexpr DWORD DDSD_LPSURFACE = 0x00000800;
constexpr DWORD DDSD_PIXELFORMAT = 0x00001000;
constexpr DWORD DDSD_CKDESTBLT = 0x00004000;
constexpr DWORD DDSD_CKSRCBLT = 0x00010000;
constexpr DWORD DDSD_REFRESHRATE = 0x00040000;

// Surface capabilities.
constexpr DWORD DDSCAPS_BACKBUFFER = 0x00000004;
// Single bits ORed into dwCaps. SYSTEMMEMORY and VIDEOMEMORY are separate bits, so a description
// can name either or neither.
constexpr DWORD DDSCAPS_COMPLEX = 0x00000008;
constexpr DWORD DDSCAPS_FLIP = 0x00000010;
constexpr DWORD DDSCAPS_FRONTBUFFER = 0x00000020;
constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x00000040;
constexpr DWORD DDSCAPS_PALETTE = 0x00000100;
constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x00000200;
constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x00000800;
constexpr DWORD DDSCAPS_TEXTURE = 0x00001000;
constexpr DWORD DDSCAPS_3DDEVICE = 0x00002000;
constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x00004000;
constexpr DWORD DDSCAPS_VISIBLE = 0x00008000;
constexpr DWORD DDSCAPS_LOCALVIDMEM = 0x10000000;

// Pixel format flags.
constexpr DWORD DDPF_ALPHAPIXELS = 0x00000001;
// DDPF_RGB goes with dwRGBBitCount and the three masks; DDPF_PALETTEINDEXED8 marks the 8-bit
// palettised format.
constexpr DWORD DDPF_PALETTEINDEXED8 = 0x00000020;
constexpr DWORD DDPF_RGB = 0x00000040;

// Blt flags.
constexpr DWORD DDBLT_COLORFILL = 0x00000400;
// DDBLT_WAIT and DDBLT_DONOTWAIT are separate bits, and so are the BltFast and Lock pairs, so a
// caller may set neither, one or both.
constexpr DWORD DDBLT_DDFX = 0x00000800;
constexpr DWORD DDBLT_KEYDEST = 0x00002000;
constexpr DWORD DDBLT_KEYDESTOVERRIDE = 0x00004000;
constexpr DWORD DDBLT_KEYSRC = 0x00008000;
constexpr DWORD DDBLT_KEYSRCOVERRIDE = 0x00010000;
constexpr DWORD DDBLT_ROP = 0x00020000;
constexpr DWORD DDBLT_WAIT = 0x01000000;
constexpr DWORD DDBLT_DONOTWAIT = 0x08000000;
// Effects (DDBLTFX::dwDDFX).
constexpr DWORD DDBLTFX_MIRRORLEFTRIGHT = 0x00000002;
// Set both bits, 0x6, to mirror in both directions at once.
constexpr DWORD DDBLTFX_MIRRORUPDOWN = 0x00000004;
// BltFast flags.
constexpr DWORD DDBLTFAST_NOCOLORKEY = 0x00000000;
// DDBLTFAST_NOCOLORKEY is 0: it is the absence of the key bits, and testing flags &
// DDBLTFAST_NOCOLORKEY is always false.
constexpr DWORD DDBLTFAST_SRCCOLORKEY = 0x00000001;
constexpr DWORD DDBLTFAST_DESTCOLORKEY = 0x00000002;
constexpr DWORD DDBLTFAST_WAIT = 0x00000010;
constexpr DWORD DDBLTFAST_DONOTWAIT = 0x00000020;

// Lock flags.
constexpr DWORD DDLOCK_SURFACEMEMORYPTR = 0x00000000;
// DDLOCK_SURFACEMEMORYPTR is likewise 0 and adds nothing when ORed in.
constexpr DWORD DDLOCK_WAIT = 0x00000001;
constexpr DWORD DDLOCK_READONLY = 0x00000010;
constexpr DWORD DDLOCK_WRITEONLY = 0x00000020;
constexpr DWORD DDLOCK_DONOTWAIT = 0x00004000;

// Colour key flags.
constexpr DWORD DDCKEY_COLORSPACE = 0x00000001;
// DESTBLT and SRCBLT pick which key SetColorKey and GetColorKey address; COLORSPACE is a separate
// bit that can be ORed with either.
constexpr DWORD DDCKEY_DESTBLT = 0x00000002;
constexpr DWORD DDCKEY_SRCBLT = 0x00000008;

// Cooperative levels.
constexpr DWORD DDSCL_FULLSCREEN = 0x00000001;
constexpr DWORD DDSCL_ALLOWREBOOT = 0x00000002;
constexpr DWORD DDSCL_NOWINDOWCHANGES = 0x00000004;
constexpr DWORD DDSCL_NORMAL = 0x00000008;
constexpr DWORD DDSCL_EXCLUSIVE = 0x00000010;
constexpr DWORD DDSCL_ALLOWMODEX = 0x00000040;

// Palette capabilities and creation flags.
constexpr DWORD DDPCAPS_4BIT = 0x00000001;
// Size bits: 8BIT gives 256 entries, 4BIT 16, 2BIT 4 and 1BIT 2. 8BITENTRIES, INITIALIZE and
// ALLOW256 are modifiers, not sizes.
constexpr DWORD DDPCAPS_8BITENTRIES = 0x00000002;
constexpr DWORD DDPCAPS_8BIT = 0x00000004;
constexpr DWORD DDPCAPS_INITIALIZE = 0x00000008;
constexpr DWORD DDPCAPS_PRIMARYSURFACE = 0x00000010;
constexpr DWORD DDPCAPS_ALLOW256 = 0x00000040;
constexpr DWORD DDPCAPS_VSYNC = 0x00000080;
constexpr DWORD DDPCAPS_1BIT = 0x00000100;
constexpr DWORD DDPCAPS_2BIT = 0x00000200;

// Driver capabilities (DDCAPS).
constexpr DWORD DDCAPS_BLT = 0x00000040;
// Each family goes in its own DDCAPS word: DDCAPS_* in dwCaps, DDCAPS2_* in dwCaps2, DDCKEYCAPS_*
// in dwCKeyCaps, DDFXCAPS_* in dwFXCaps. Equal bit values in different words mean different
// things.
constexpr DWORD DDCAPS_BLTSTRETCH = 0x00000200;
constexpr DWORD DDCAPS_PALETTE = 0x00008000;
constexpr DWORD DDCAPS_COLORKEY = 0x00400000;
constexpr DWORD DDCAPS_BLTCOLORFILL = 0x04000000;
constexpr DWORD DDCAPS2_PRIMARYGAMMA = 0x00020000;
constexpr DWORD DDCKEYCAPS_SRCBLT = 0x00000200;
constexpr DWORD DDCKEYCAPS_DESTBLT = 0x00000002;
constexpr DWORD DDFXCAPS_BLTMIRRORLEFTRIGHT = 0x00000010;
constexpr DWORD DDFXCAPS_BLTMIRRORUPDOWN = 0x00000020;
constexpr DWORD DDFXCAPS_BLTSTRETCHX = 0x00200000;
constexpr DWORD DDFXCAPS_BLTSTRETCHY = 0x02000000;

// Flip, vertical blank, enumeration.
constexpr DWORD DDFLIP_WAIT = 0x00000001;
constexpr DWORD DDWAITVB_BLOCKBEGIN = 0x00000001;
constexpr DWORD DDWAITVB_BLOCKEND = 0x00000004;
// An enumeration callback returns DDENUMRET_OK (1) to go on and DDENUMRET_CANCEL (0) to stop.
constexpr HRESULT DDENUMRET_CANCEL = 0;
constexpr HRESULT DDENUMRET_OK = 1;
// Special driver identifiers for DirectDrawCreate.
inline GUID* const DDCREATE_HARDWAREONLY = reinterpret_cast<GUID*>(1);
// Small integers cast to GUID*, not addresses of real GUIDs: compare them by pointer value and
// never dereference them.
inline GUID* const DDCREATE_EMULATIONONLY = reinterpret_cast<GUID*>(2);

// Low and high bounds of a key; equal values give a single colour.
struct DDCOLORKEY {
  DWORD dwColorSpaceLowValue = 0;
  DWORD dwColorSpaceHighValue = 0;
};

// DDSCAPS carries one flag word; DDSCAPS2 adds three more for the version-4 interfaces.
struct DDSCAPS {
  DWORD dwCaps = 0;
};

struct DDSCAPS2 {
  DWORD dwCaps = 0;
  DWORD dwCaps2 = 0;
  DWORD dwCaps3 = 0;
  DWORD dwCaps4 = 0;
};

// Unlike the surface descriptions, dwSize is preset here, so a default-built format already
// carries its size. The static_assert pins the layout at eight DWORDs, 32 bytes.
struct DDPIXELFORMAT {
  DWORD dwSize = sizeof(DDPIXELFORMAT);
  DWORD dwFlags = 0;
  DWORD dwFourCC = 0;
  DWORD dwRGBBitCount = 0;
  DWORD dwRBitMask = 0;
  DWORD dwGBitMask = 0;
  DWORD dwBBitMask = 0;
  DWORD dwRGBAlphaBitMask = 0;
};
static_assert(sizeof(DDPIXELFORMAT) == 32);

// dwSize must be set to the structure's size by the caller.
struct DDSURFACEDESC {
  DWORD dwSize = 0;
  DWORD dwFlags = 0;
  DWORD dwHeight = 0;
  DWORD dwWidth = 0;
  LONG lPitch = 0;
  DWORD dwBackBufferCount = 0;
  DWORD dwRefreshRate = 0;
  DWORD dwAlphaBitDepth = 0;
  DWORD dwReserved = 0;
  // With DDSD_LPSURFACE and DDSD_PITCH, these give the pixel memory and the bytes between rows.
  // For example, at pitch 1280, row 3 starts at lpSurface + 3840.
  void* lpSurface = nullptr;
  DDCOLORKEY ddckCKDestOverlay;
  DDCOLORKEY ddckCKDestBlt;
  DDCOLORKEY ddckCKSrcOverlay;
  DDCOLORKEY ddckCKSrcBlt;
  DDPIXELFORMAT ddpfPixelFormat;
  DDSCAPS ddsCaps;
};

// Same layout as DDSURFACEDESC up to the pixel format, then a four-word DDSCAPS2 and
// dwTextureStage. The two are not interchangeable, so each interface version takes its own.
struct DDSURFACEDESC2 {
  DWORD dwSize = 0;
  DWORD dwFlags = 0;
  DWORD dwHeight = 0;
  DWORD dwWidth = 0;
  LONG lPitch = 0;
  DWORD dwBackBufferCount = 0;
  DWORD dwRefreshRate = 0;
  DWORD dwAlphaBitDepth = 0;
  DWORD dwReserved = 0;
  void* lpSurface = nullptr;
  DDCOLORKEY ddckCKDestOverlay;
  DDCOLORKEY ddckCKDestBlt;
  DDCOLORKEY ddckCKSrcOverlay;
  DDCOLORKEY ddckCKSrcBlt;
  DDPIXELFORMAT ddpfPixelFormat;
  DDSCAPS2 ddsCaps;
  DWORD dwTextureStage = 0;
};

// Effects for Blt. Size 100: only the 32-bit members of the record are kept.
struct DDBLTFX {
  DWORD dwSize = 0;
  DWORD dwDDFX = 0;
  DWORD dwROP = 0;
  DWORD dwDDROP = 0;
  DWORD dwRotationAngle = 0;
  DWORD dwZBufferOpCode = 0;
  DWORD dwZBufferLow = 0;
  DWORD dwZBufferHigh = 0;
  DWORD dwZBufferBaseDest = 0;
  DWORD dwZDestConstBitDepth = 0;
  DWORD dwZDestConst = 0;
  DWORD dwZSrcConstBitDepth = 0;
  DWORD dwZSrcConst = 0;
  DWORD dwAlphaEdgeBlendBitDepth = 0;
  DWORD dwAlphaEdgeBlend = 0;
  DWORD dwReserved = 0;
  DWORD dwAlphaDestConstBitDepth = 0;
  DWORD dwAlphaDestConst = 0;
  DWORD dwAlphaSrcConstBitDepth = 0;
  DWORD dwAlphaSrcConst = 0;
  // The fill colour for DDBLT_COLORFILL, as a raw pixel of the destination's format: 0xF800 is
  // full red at 5-6-5.
  DWORD dwFillColor = 0;
  // Keys for DDBLT_KEYDESTOVERRIDE and DDBLT_KEYSRCOVERRIDE, used instead of the surfaces' own.
  DDCOLORKEY ddckDestColorkey;
  DDCOLORKEY ddckSrcColorkey;
};
// 21 DWORDs plus two 8-byte keys make 100 bytes; the assert stops the build if a member is added
// or padding appears.
static_assert(sizeof(DDBLTFX) == 100);

// Driver capabilities; record size 380.
struct DDCAPS {
  DWORD dwSize = 0;
  DWORD dwCaps = 0;
  DWORD dwCaps2 = 0;
  DWORD dwCKeyCaps = 0;
  DWORD dwFXCaps = 0;
  DWORD dwFXAlphaCaps = 0;
  DWORD dwPalCaps = 0;
  DWORD dwSVCaps = 0;
  DWORD dwAlphaBltConstBitDepths = 0;
  DWORD dwAlphaBltPixelBitDepths = 0;
  DWORD dwAlphaBltSurfaceBitDepths = 0;
  DWORD dwAlphaOverlayConstBitDepths = 0;
  DWORD dwAlphaOverlayPixelBitDepths = 0;
  DWORD dwAlphaOverlaySurfaceBitDepths = 0;
  DWORD dwZBufferBitDepths = 0;
  DWORD dwVidMemTotal = 0;
  DWORD dwVidMemFree = 0;
  // Pads 17 DWORDs out to 17 + 78 = 95, that is 380 bytes, the size asserted below.
  DWORD dwReserved[78] = {};
};
static_assert(sizeof(DDCAPS) == 380);

// Clip lists: a header followed by nCount rectangles.
struct RGNDATAHEADER {
  // Preset to the header's own size: four DWORDs and a RECT, 32 bytes.
  DWORD dwSize = sizeof(RGNDATAHEADER);
  DWORD iType = 1;  // RDH_RECTANGLES
  DWORD nCount = 0;
  DWORD nRgnSize = 0;
  RECT rcBound;
};
// Buffer declares one RECT, but a list of nCount rectangles takes the header plus nCount RECTs.
// Three rectangles need 32 + 3 × 16 = 80 bytes, the byte size GetClipList speaks of.
struct RGNDATA {
  RGNDATAHEADER rdh;
  RECT Buffer[1];
};

// One 16-bit output level for each of the 256 inputs per channel: red[i] is the output for input
// i.
struct DDGAMMARAMP {
  WORD red[256];
  WORD green[256];
  WORD blue[256];
};

using LPDDENUMMODESCALLBACK = HRESULT (*)(DDSURFACEDESC* mode, void* context);
using LPDDENUMMODESCALLBACK2 = HRESULT (*)(DDSURFACEDESC2* mode, void* context);
using LPDDENUMCALLBACKA = BOOL (*)(GUID* driver, const char* description, const char* name,
                                   void* context);

struct IDirectDrawPalette : IUnknown {
  virtual HRESULT GetCaps(DWORD* caps) = 0;
  // Entries start..start + count - 1 of a palette whose size came from the DDPCAPS size bit at
  // creation.
  virtual HRESULT GetEntries(DWORD flags, DWORD start, DWORD count, PALETTEENTRY* entries) = 0;
  virtual HRESULT SetEntries(DWORD flags, DWORD start, DWORD count,
                             const PALETTEENTRY* entries) = 0;

 protected:
  // Protected destructors forbid delete through an interface pointer; an object ends only through
  // its last Release.
  ~IDirectDrawPalette() = default;
};

// Once attached to a surface with SetClipper, a clipper's window or rectangle list limits where
// Blt writes.
struct IDirectDrawClipper : IUnknown {
  // The visible client area of the window, in screen coordinates, clips copies.
  virtual HRESULT SetHWnd(DWORD flags, HWND window) = 0;
  virtual HRESULT GetHWnd(HWND* window) = 0;
  // A list of rectangles in the destination's coordinates; nullptr removes it.
  virtual HRESULT SetClipList(const RGNDATA* clipList, DWORD flags) = 0;
  // The rectangles in force (clipped to clip when given); size in bytes in and out.
  virtual HRESULT GetClipList(const RECT* clip, RGNDATA* clipList, DWORD* size) = 0;
  virtual HRESULT IsClipListChanged(BOOL* changed) = 0;

 protected:
  ~IDirectDrawClipper() = default;
};

struct IDirectDrawGammaControl : IUnknown {
  // The whole ramp is read or written at once; there is no call for a single entry.
  virtual HRESULT GetGammaRamp(DWORD flags, DDGAMMARAMP* ramp) = 0;
  virtual HRESULT SetGammaRamp(DWORD flags, const DDGAMMARAMP* ramp) = 0;

 protected:
  ~IDirectDrawGammaControl() = default;
};

// Version-1 surface: Lock fills a DDSURFACEDESC and Unlock takes the pointer Lock gave. The
// version-4 surface takes DDSURFACEDESC2 instead and unlocks by rectangle.
struct IDirectDrawSurface : IUnknown {
  // destRect and srcRect may differ in size, which stretches the copy; nullptr for either stands
  // for the whole surface. flags choose among the DDBLT_* bits, and fx is read only for the flags
  // that need it.
  virtual HRESULT Blt(RECT* destRect, IDirectDrawSurface* source, RECT* srcRect, DWORD flags,
                      DDBLTFX* fx) = 0;
  // Copies srcRect to (x, y) at its own size; it takes the DDBLTFAST_* bits, not DDBLT_*.
  virtual HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface* source, RECT* srcRect,
                          DWORD flags) = 0;
  // A nullptr target flips to the next buffer of the chain.
  virtual HRESULT Flip(IDirectDrawSurface* target, DWORD flags) = 0;
  virtual HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** surface) = 0;
  virtual HRESULT GetCaps(DDSCAPS* caps) = 0;
  virtual HRESULT GetClipper(IDirectDrawClipper** clipper) = 0;
  virtual HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key) = 0;
  // Pair each GetDC with ReleaseDC on the same HDC.
  virtual HRESULT GetDC(HDC* dc) = 0;
  virtual HRESULT GetPalette(IDirectDrawPalette** palette) = 0;
  virtual HRESULT GetPixelFormat(DDPIXELFORMAT* format) = 0;
  virtual HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) = 0;
  // After DDrawLoseSurface or DDrawLoseVideoSurfaces this reports DDERR_SURFACELOST until Restore.
  // Restore brings back the memory, and the caller redraws the contents.
  virtual HRESULT IsLost() = 0;
  // rect nullptr locks the whole surface; pair each successful Lock with Unlock.
  virtual HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, HANDLE event) = 0;
  virtual HRESULT ReleaseDC(HDC dc) = 0;
  virtual HRESULT Restore() = 0;
  virtual HRESULT SetClipper(IDirectDrawClipper* clipper) = 0;
  virtual HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) = 0;
  virtual HRESULT SetPalette(IDirectDrawPalette* palette) = 0;
  virtual HRESULT Unlock(void* surfaceData) = 0;

 protected:
  ~IDirectDrawSurface() = default;
};

// Mirrors IDirectDrawSurface entry for entry with version-4 types; the types keep a surface of one
// version out of the other's Blt.
struct IDirectDrawSurface4 : IUnknown {
  virtual HRESULT Blt(RECT* destRect, IDirectDrawSurface4* source, RECT* srcRect, DWORD flags,
                      DDBLTFX* fx) = 0;
  virtual HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface4* source, RECT* srcRect,
                          DWORD flags) = 0;
  virtual HRESULT Flip(IDirectDrawSurface4* target, DWORD flags) = 0;
  virtual HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface4** surface) = 0;
  virtual HRESULT GetCaps(DDSCAPS2* caps) = 0;
  virtual HRESULT GetClipper(IDirectDrawClipper** clipper) = 0;
  virtual HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key) = 0;
  virtual HRESULT GetDC(HDC* dc) = 0;
  virtual HRESULT GetPalette(IDirectDrawPalette** palette) = 0;
  virtual HRESULT GetPixelFormat(DDPIXELFORMAT* format) = 0;
  virtual HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) = 0;
  virtual HRESULT IsLost() = 0;
  virtual HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE event) = 0;
  virtual HRESULT ReleaseDC(HDC dc) = 0;
  virtual HRESULT Restore() = 0;
  virtual HRESULT SetClipper(IDirectDrawClipper* clipper) = 0;
  virtual HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) = 0;
  virtual HRESULT SetPalette(IDirectDrawPalette* palette) = 0;
  virtual HRESULT Unlock(RECT* rect) = 0;

 protected:
  ~IDirectDrawSurface4() = default;
};

struct IDirectDraw : IUnknown {
  // outer is the COM aggregation argument; pass nullptr.
  virtual HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** clipper, IUnknown* outer) = 0;
  // flags: DDPCAPS_8BIT (256 entries), 4BIT, 2BIT or 1BIT, plus INITIALIZE and ALLOW256.
  virtual HRESULT CreatePalette(DWORD flags, const PALETTEENTRY* entries,
                                IDirectDrawPalette** palette, IUnknown* outer) = 0;
  virtual HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** surface,
                                IUnknown* outer) = 0;
  virtual HRESULT DuplicateSurface(IDirectDrawSurface* source, IDirectDrawSurface** copy) = 0;
  // filter nullptr lists every mode; the callback receives each mode as a description.
  virtual HRESULT EnumDisplayModes(DWORD flags, DDSURFACEDESC* filter, void* context,
                                   LPDDENUMMODESCALLBACK callback) = 0;
  virtual HRESULT FlipToGDISurface() = 0;
  virtual HRESULT GetCaps(DDCAPS* driverCaps, DDCAPS* emulationCaps) = 0;
  virtual HRESULT GetDisplayMode(DDSURFACEDESC* desc) = 0;
  virtual HRESULT GetVerticalBlankStatus(BOOL* inBlank) = 0;
  virtual HRESULT RestoreDisplayMode() = 0;
  // Set before SetDisplayMode; changing the mode needs DDSCL_EXCLUSIVE.
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
  // A size other than the screen's is shown scaled through TModeScale; the mode stays until
  // RestoreDisplayMode.
  virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitCount) = 0;
  virtual HRESULT WaitForVerticalBlank(DWORD flags, HANDLE event) = 0;

 protected:
  ~IDirectDraw() = default;
};

// Adds a refresh rate and flags to SetDisplayMode, plus the memory and restore calls at the end.
struct IDirectDraw4 : IUnknown {
  virtual HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** clipper, IUnknown* outer) = 0;
  virtual HRESULT CreatePalette(DWORD flags, const PALETTEENTRY* entries,
                                IDirectDrawPalette** palette, IUnknown* outer) = 0;
  virtual HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface4** surface,
                                IUnknown* outer) = 0;
  virtual HRESULT DuplicateSurface(IDirectDrawSurface4* source, IDirectDrawSurface4** copy) = 0;
  virtual HRESULT EnumDisplayModes(DWORD flags, DDSURFACEDESC2* filter, void* context,
                                   LPDDENUMMODESCALLBACK2 callback) = 0;
  virtual HRESULT FlipToGDISurface() = 0;
  virtual HRESULT GetCaps(DDCAPS* driverCaps, DDCAPS* emulationCaps) = 0;
  virtual HRESULT GetDisplayMode(DDSURFACEDESC2* desc) = 0;
  virtual HRESULT GetVerticalBlankStatus(BOOL* inBlank) = 0;
  virtual HRESULT RestoreDisplayMode() = 0;
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
  virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitCount, DWORD refreshRate,
                                 DWORD flags) = 0;
  virtual HRESULT WaitForVerticalBlank(DWORD flags, HANDLE event) = 0;
  // total and free follow DDrawSetVideoMemory and DDrawVideoMemoryFree.
  virtual HRESULT GetAvailableVidMem(DDSCAPS2* caps, DWORD* total, DWORD* free) = 0;
  // Does for every lost surface what Restore does for one.
  virtual HRESULT RestoreAllSurfaces() = 0;
  virtual HRESULT TestCooperativeLevel() = 0;

 protected:
  ~IDirectDraw4() = default;
};

// The module's entries. driver: nullptr (or DDCREATE_EMULATIONONLY) for the display.
HRESULT DirectDrawCreate(GUID* driver, IDirectDraw** directDraw, IUnknown* outer);
// Calls the callback once for each driver until it returns FALSE.
HRESULT DirectDrawEnumerateA(LPDDENUMCALLBACKA callback, void* context);
// Adds "DDraw.dll" to the module table.
void RegisterDirectDrawModule();

// The software driver's machine, for hosts and tests.
struct TDisplayModeInfo {
  int Width = 0;
  int Height = 0;
  int BitCount = 0;  // 8, 16, 24 or 32
  bool Rgb555 = false;  // 16 bits: 5-5-5 instead of 5-6-5
  // Equality compares every field, so two modes differing only in Rgb555 are distinct entries.
  friend bool operator==(const TDisplayModeInfo&, const TDisplayModeInfo&) = default;
};

// The modes the driver offers (an empty list offers none). Until a list is given, and
// after DDrawUseHostModes, they are the host screen's size and the usual smaller sizes
// at 8, 16, 24 and 32 bits.
void DDrawSetDisplayModes(std::vector<TDisplayModeInfo> modes);
// Undoes DDrawSetDisplayModes, including an empty list that offered no modes.
void DDrawUseHostModes();
// Returns a copy; changing it changes nothing in the driver.
std::vector<TDisplayModeInfo> DDrawDisplayModes();
// The desktop's mode, in force until SetDisplayMode changes it (default: the host's).
void DDrawSetDesktopMode(const TDisplayModeInfo& mode);
// The mode in force: the desktop's, or the last one SetDisplayMode set.
TDisplayModeInfo DDrawCurrentMode();
// Video memory in bytes (default 32 MiB). Surfaces that do not fit fail with
// DDERR_OUTOFVIDEOMEMORY unless they may go to system memory.
void DDrawSetVideoMemory(DWORD bytes);
// What remains of the video memory after the surfaces now held.
DWORD DDrawVideoMemoryFree();
// System memory for surfaces in bytes (default: unlimited).
void DDrawSetSystemMemory(size_t bytes);
// Whether the DirectDraw object answers for its version-4 interface (default true).
void DDrawSetVersion4Available(bool available);
// Whether CreatePalette makes palettes (default true); false refuses with
// DDERR_OUTOFMEMORY, as a driver out of palette resources does.
void DDrawSetPalettesAvailable(bool available);
// Marks one surface (and what shares its memory) lost, or every video-memory surface.
void DDrawLoseSurface(IUnknown* surface);
// Marks every surface in video memory lost at once, as a lost display does.
void DDrawLoseVideoSurfaces();
// Back to the defaults above.
void DDrawResetDriver();
