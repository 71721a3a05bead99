#pragma once
// Message texts of the framework.

inline constexpr const char* SAssignError = "%s を %s に代入できません";
inline constexpr const char* SListIndexError = "リストのインデックスが範囲を超えています (%d)";
inline constexpr const char* SInvalidName = "'%s' は有効なコンポーネント名ではありません";
inline constexpr const char* SDuplicateName = "%s という名前のコンポーネントは既に存在します";
inline constexpr const char* SReadError = "ストリームからの読み込みエラー";
inline constexpr const char* SWriteError = "ストリームへの書き込みエラー";
inline constexpr const char* SMemoryStreamError = "メモリストリームを拡張できません";
inline constexpr const char* SOutOfMemory = "メモリが不足しています";
inline constexpr const char* SInvalidPropertyValue = "プロパティの値が無効です";

// Graphics and pictures.
inline constexpr const char* SUnknownExtension = "不明な画像ファイルの拡張子です (.%s)";
inline constexpr const char* SUnknownClipboardFormat = "サポートされていないクリップボード形式です";
inline constexpr const char* SUnknownGraphicClass = "画像形式 '%s' は登録されていません";
inline constexpr const char* SFOpenError = "ファイル %s を開けません";
inline constexpr const char* SFCreateError = "ファイル %s を作成できません";
