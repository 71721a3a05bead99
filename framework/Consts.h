/*
 * User-visible message texts of the framework, kept as inline constexpr C strings so that any file
 * can include them. Most are patterns for Format: each %s or %d is filled in order by the caller,
 * so the arguments must match the placeholders in count and type. Texts without placeholders are
 * shown or thrown as they stand. The groups follow the part of the framework that raises them:
 * general errors and dialog captions, stored forms, files, dates, and graphics.
 */
#pragma once
// Message texts of the framework.

inline constexpr const char* SAssignError = "%s を %s に代入できません";
// Filled with the offending int index by each index check in Collections.cpp and Component.cpp.
inline constexpr const char* SListIndexError = "リストのインデックスが範囲を超えています (%d)";
// SInvalidName and SDuplicateName take the component name as passed to SetName or as held by the
// inserted component, not its lower-case lookup key.
inline constexpr const char* SInvalidName = "'%s' は有効なコンポーネント名ではありません";
inline constexpr const char* SDuplicateName = "%s という名前のコンポーネントは既に存在します";
inline constexpr const char* SReadError = "ストリームからの読み込みエラー";
inline constexpr const char* SWriteError = "ストリームへの書き込みエラー";
inline constexpr const char* SMemoryStreamError = "メモリストリームを拡張できません";
inline constexpr const char* SOutOfMemory = "メモリが不足しています";
inline constexpr const char* SInvalidPropertyValue = "プロパティの値が無効です";
inline constexpr const char* SNoCanvasHandle = "キャンバスに描画できません";
inline constexpr const char* SControlParentSelf = "コントロールを自分自身の親にはできません";
inline constexpr const char* SWindowCreateError = "%s のウィンドウを作成できません";
inline constexpr const char* SCannotShowModal = "表示中のウィンドウはモーダルにできません";
inline constexpr const char* SMenuIndexError = "メニューのインデックスが範囲を超えています";
inline constexpr const char* SMsgDlgConfirm = "確認";
inline constexpr const char* SMsgDlgError = "エラー";
inline constexpr const char* SMsgDlgWarning = "警告";
inline constexpr const char* SMsgDlgInformation = "情報";
inline constexpr const char* SOKButton = "OK";
inline constexpr const char* SCancelButton = "キャンセル";
inline constexpr const char* SUnknownException = "不明な例外が発生しました";
// Added below an error shown twice in a row: the same failure again and again would
// otherwise leave the user no way out.
inline constexpr const char* SErrorRepeatsEndProgram = "同じエラーが続けて起きました。プログラムを終了しますか?";
inline constexpr const char* SIntfCastError = "インターフェイスはサポートされていません";

// Stored forms.
inline constexpr const char* SFormLineError = "%s (%d 行目): %s";
inline constexpr const char* SFormDefaultSource = "フォーム";
inline constexpr const char* SUnterminatedString = "文字列が閉じられていません";
// The offending character goes in as an integer code, not as text.
inline constexpr const char* SInvalidCharacter = "不正な文字 (#%d) があります";
inline constexpr const char* SInvalidNumber = "数値 %s が不正です";
inline constexpr const char* SInvalidCodePoint = "文字コード %s が不正です";
inline constexpr const char* SInvalidBinary = "16 進数のデータが不正です";
// Filled with what was expected at that point.
inline constexpr const char* SExpected = "%s が必要です";
inline constexpr const char* SUnexpectedEnd = "フォームが途中で終わっています";
inline constexpr const char* SExtraText = "フォームの終わりの後に余分なテキストがあります";
inline constexpr const char* SNestingTooDeep = "入れ子が深すぎます";
inline constexpr const char* SUnknownProperty = "プロパティ %s は存在しません";
inline constexpr const char* SReadOnlyProperty = "プロパティ %s は読み取り専用です";
inline constexpr const char* SInvalidValueOf = "プロパティ %s の値が不正です";
inline constexpr const char* SNotACollection = "プロパティ %s はコレクションではありません";
inline constexpr const char* SNoSubObject = "プロパティ %s のオブジェクトがありません";
inline constexpr const char* SClassNotFound = "クラス %s が見つかりません";
inline constexpr const char* SNotAComponentClass = "クラス %s はコンポーネントではありません";
inline constexpr const char* SRootClassMismatch = "フォームのクラス %s は %s に合いません";
inline constexpr const char* SFieldClassMismatch = "フィールド %s に %s は設定できません";
inline constexpr const char* SComponentReadTwice = "コンポーネント %s が二度現れます";
inline constexpr const char* SUnresolvedReference = "コンポーネント %s が見つかりません";
inline constexpr const char* SResourceNotFound = "リソース %s が見つかりません";
inline constexpr const char* SFormResourceNotFound = "フォーム %s のリソースがプログラムに組み込まれていません";
inline constexpr const char* SFieldNotRegistered = "クラス %s にフィールド %s が登録されていません";

// Files.
inline constexpr const char* SFCreateError = "ファイル %s を作成できません (%s)";
// SFOpenError and SFileStreamError take the file name first, then a reason text.
inline constexpr const char* SFOpenError = "ファイル %s を開けません (%s)";
inline constexpr const char* SFileStreamError = "ファイル %s の入出力エラー (%s)";
// An error in reading a file: the file's name, then what is wrong.
inline constexpr const char* SErrorInFile = "%s: %s";
// Record files: the runtime's input/output errors, followed by the file name.
inline constexpr const char* SInOutErrorIn = "%s (%s)";
inline constexpr const char* SFileNotFound = "ファイルが見つかりません";
inline constexpr const char* SPathNotFound = "パスが見つかりません";
inline constexpr const char* SAccessDenied = "ファイルへのアクセスが拒否されました";
inline constexpr const char* SReadOnlyFileSystem = "読み取り専用のファイルシステムです";
inline constexpr const char* SDiskFull = "ディスクに空きがありません";
inline constexpr const char* SEndOfFile = "ファイルの終わりを越えて読み込もうとしました";
inline constexpr const char* SDiskWriteError = "ディスク書き込みエラー";
inline constexpr const char* SFileNotAssigned = "ファイルが割り当てられていません";
inline constexpr const char* SFileNotOpen = "ファイルが開かれていません";
inline constexpr const char* SUntrustedLink = "共有フォルダにある他のユーザーのリンクはたどりません";
inline constexpr const char* SIsAFolder = "フォルダです";
// A numeric code first, then a string.
inline constexpr const char* SInOutErrorCode = "入出力エラー %d (%s)";

// Dates.
inline constexpr const char* SInvalidDate = "日付 %d/%d/%d は無効です";

// Graphics and pictures.
inline constexpr const char* SUnknownExtension = "不明な画像ファイルの拡張子です (.%s)";
inline constexpr const char* SUnknownClipboardFormat = "サポートされていないクリップボード形式です";
// The unregistered format name fills the single %s.
inline constexpr const char* SUnknownGraphicClass = "画像形式 '%s' は登録されていません";
inline constexpr const char* SBitmapFormsUnsupported = "このビットマップはストリームとクリップボードの形式に対応していません";
