#pragma once
// Message texts of the device-independent bitmap. They sit beside the bitmap rather
// than with the library's other texts because the bitmap layer may not look up to
// the components layer.

inline constexpr const char* SInvalidDIB = "不正な DIB です";
inline constexpr const char* SInvalidDIBBitCount = "不正なビット数です (%d)";
inline constexpr const char* SInvalidDIBPixelFormat = "不正なピクセルフォーマットです";
inline constexpr const char* SCannotMade = "%s を作成できません";
inline constexpr const char* SDIB = "DIB";
inline constexpr const char* SInvalidPicture = "不正な %s 画像です (%s)";
