#pragma once
// Message texts of the component library, in one place. Texts with %s take the
// name of the object concerned; the names that fill them follow.
#include <vantir/framework/Consts.h>

// The bitmap's own texts (不正な DIB です, ...) are in bitmaps/DIBConsts.h: the bitmap
// layer sits below this one.

// Failures.
inline constexpr const char* SCannotCreate = "%s を作成できません";
inline constexpr const char* SCannotInitialize = "%s を初期化できません";
inline constexpr const char* SNotCreated = "%s は作成されていません";
inline constexpr const char* SCannotLock = "%s をロックできません";
inline constexpr const char* SCannotLoadLibrary = "%s を読み込めません";
inline constexpr const char* SImageNotFound = "画像 '%s' が見つかりません";
inline constexpr const char* SWaveNotFound = "Wave '%s' が見つかりません";
inline constexpr const char* SFormNotFound = "フォームが見つかりません";
inline constexpr const char* SCannotChangeDisplayMode = "ディスプレイモードを変更できません (%dx%d %dbit)";
inline constexpr const char* SDirectX6Required = "DirectX 6 以降が必要です";
inline constexpr const char* SBitCountNotAllowed = "8, 16, 24, 32 のいずれかの値でなければなりません";
inline constexpr const char* SMouseNeedsDirectInput = "マウスを使うには DirectInput が必要です";
inline constexpr const char* SInvalidWave = "不正な Wave です";
inline constexpr const char* SInvalidWaveFormat = "Format が不正です";
inline constexpr const char* SWaveStreamNotOpen = "ストリームは開かれていません";
inline constexpr const char* SWaveStreamAlreadyOpen = "ストリームはすでに開かれています";
inline constexpr const char* SInvalidOggVorbis = "不正な Ogg Vorbis です (%s)";
// A sprite without children answers an index with the list's own text.
inline constexpr const char* SSpriteListIndexError = SListIndexError;

// Names of the objects concerned.
inline constexpr const char* SSurface = "サーフェース";
inline constexpr const char* SPrimarySurface = "プライマリサーフェース";
inline constexpr const char* SClipper = "クリッパー";
inline constexpr const char* SSoundBuffer = "サウンドバッファ";
inline constexpr const char* SPrimaryBuffer = "プライマリバッファ";
inline constexpr const char* SDirectDraw = "DirectDraw";
inline constexpr const char* SDirectSound = "DirectSound";
inline constexpr const char* SDirectSoundInterface = "IDirectSound";
inline constexpr const char* SDirectSoundBufferInterface = "IDirectSoundBuffer";
inline constexpr const char* SDirectSoundLibrary = "DSound.dll";
