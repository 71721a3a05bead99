#include <vantir/platform/qt/QtControls.h>

#include <vantir/platform/qt/QtHostImpl.h>

namespace {


// A narrow edit's rules: its limit counts bytes of the text's code page 932 form, and
// with ES_OEMCONVERT a character that code page lacks shows as the '?' it becomes.
// What does not fit is cut from what was just typed or pasted, in whole characters.
class TCodePageValidator : public QValidator {
 public:
  TCodePageValidator(QLineEdit* edit, int limit, bool convert)
      : QValidator(edit), edit_(edit), limit_(limit), convert_(convert) {}

  State validate(QString& input, int& pos) const override {
    if (convert_) {
      QString shown;
      for (const char32_t c : input.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        const bool lacking = c != U'?' && Utf8ToCp932(one.toUtf8().toStdString()) == "?";
        shown += lacking ? QStringLiteral("?") : one;
      }
      if (shown.size() != input.size()) pos = std::min<int>(pos, static_cast<int>(shown.size()));
      input = shown;
    }
    if (limit_ <= 0 || Bytes(input) <= limit_) return Acceptable;
    // The part that changed: between what the old and the new text share at the front
    // and at the back.
    const QString old = edit_->text();
    qsizetype front = 0;
    while (front < old.size() && front < input.size() && old[front] == input[front]) ++front;
    qsizetype back = 0;
    while (back < old.size() - front && back < input.size() - front &&
           old[old.size() - 1 - back] == input[input.size() - 1 - back])
      ++back;
    QList<uint> inserted = input.mid(front, input.size() - front - back).toUcs4();
    const QString head = input.left(front), tail = input.right(back);
    while (!inserted.isEmpty() && Bytes(head + QString::fromUcs4(reinterpret_cast<const char32_t*>(inserted.constData()), inserted.size()) + tail) > limit_)
      inserted.removeLast();
    const QString kept = QString::fromUcs4(reinterpret_cast<const char32_t*>(inserted.constData()), inserted.size());
    if (Bytes(head + kept + tail) > limit_) return Invalid;
    input = head + kept + tail;
    pos = static_cast<int>(head.size() + kept.size());
    return Acceptable;
  }

 private:
  static int Bytes(const QString& text) { return static_cast<int>(Utf8ToCp932(text.toUtf8().toStdString()).size()); }
  QLineEdit* edit_;
  int limit_;
  bool convert_;
};

}  // namespace

// Scroll bars shown as needed can keep each other once shown, each narrowing the
// view for the other (text laid out before its lines were spaced, or before the
// window took its width). Where the whole text fits the view without them, there
// are none.
void FitMemoScrollBars(QTextEdit* memo) {
  const QSizeF text = memo->document()->documentLayout()->documentSize();
  const QSize view = memo->contentsRect().size();
  const Qt::ScrollBarPolicy policy =
      text.width() <= view.width() && text.height() <= view.height() ? Qt::ScrollBarAlwaysOff
                                                                     : Qt::ScrollBarAsNeeded;
  memo->setHorizontalScrollBarPolicy(policy);
  memo->setVerticalScrollBarPolicy(policy);
}

namespace {

// A multi-line edit spaces its lines by the character height of its font (the
// font's pixel size), as the platform's edits do, rather than by the face's full
// ascent, descent and gap: a window laid out for 12-pixel lines shows all of them.
// The text keeps a pixel from the border.
QTextBlockFormat MemoLineSpacing(QTextEdit* memo) {
  QTextBlockFormat spacing;
  if (const int pixels = memo->font().pixelSize(); pixels > 0)
    spacing.setLineHeight(pixels, QTextBlockFormat::FixedHeight);
  return spacing;
}

void SpaceMemoLines(QTextEdit* memo) {
  QSignalBlocker block(memo);
  memo->document()->setDocumentMargin(1);
  QTextCursor all(memo->document());
  all.select(QTextCursor::Document);
  all.mergeBlockFormat(MemoLineSpacing(memo));
  FitMemoScrollBars(memo);
}

// New text is laid out once, already spaced.
void SetMemoText(QTextEdit* memo, const QString& text) {
  {
    QSignalBlocker block(memo);
    memo->clear();
    memo->document()->setDocumentMargin(1);
    QTextCursor cursor(memo->document());
    cursor.setBlockFormat(MemoLineSpacing(memo));
    cursor.insertText(text);
  }
  FitMemoScrollBars(memo);
}

}  // namespace

void TQtHost::TImpl::ApplyStyle(HWND w) {
  QWidget* widget = Widget(w);
  if (!widget) return;
  const DWORD style = static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE));
  widget->setEnabled(!(style & WS_DISABLED));
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setReadOnly(style & ES_READONLY);
    const LRESULT limit = SendMessageA(w, EM_GETLIMITTEXT, 0, 0);
    const bool convert = (style & ES_OEMCONVERT) != 0;
    // Every character takes at least one byte.
    edit->setMaxLength(limit > 0 ? static_cast<int>(std::min<LRESULT>(limit, 32767)) : 32767);
    const QValidator* old = edit->validator();
    if (limit > 0 || convert) edit->setValidator(new TCodePageValidator(edit, static_cast<int>(limit), convert));
    else edit->setValidator(nullptr);
    delete old;
  }
  if (auto* memo = qobject_cast<QTextEdit*>(widget)) memo->setReadOnly(style & ES_READONLY);
  if (!IsChildWindow(w) && !natives[w].fullScreen && !SwitchPending(w)) {
    const bool topmost = (GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    if (topmost != widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
      const bool shown = widget->isVisible();
      widget->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
      if (shown) widget->show();
    }
    if (topmost && widget->isVisible()) widget->raise();
  }
  ApplyColors(w);
}

void TQtHost::TImpl::ApplyCaption(HWND w) {
  QWidget* widget = Widget(w);
  if (!widget) return;
  const std::string text = ShownWindowText(w);
  if (!IsChildWindow(w)) {
    widget->setWindowTitle(FromUtf8(text));
  } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    if (edit->text() != FromUtf8(text)) {
      QSignalBlocker block(edit);
      edit->setText(FromUtf8(text));
    }
  } else if (auto* memo = qobject_cast<QTextEdit*>(widget)) {
    if (FromQtText(memo->toPlainText(), true) != text) {
      SetMemoText(memo, ToQtText(text));
    }
  } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
    button->setText(FromUtf8(text));
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(ToQtText(text));
  }
}

void TQtHost::TImpl::ApplyFont(HWND w) {
  QWidget* widget = Widget(w);
  if (!widget || !IsChildWindow(w)) return;
  TResolvedFont font;
  if (!ResolveFont(GetWindowFont(w), font)) return;
  QFont qfont(FromUtf8(font.family));
  qfont.setPixelSize(std::max(1, font.pixelSize));
  qfont.setBold(font.bold);
  qfont.setItalic(font.italic);
  widget->setFont(qfont);
  if (auto* memo = qobject_cast<QTextEdit*>(widget)) SpaceMemoLines(memo);
}

void TQtHost::TImpl::ApplyColors(HWND w) {
  QWidget* widget = Widget(w);
  if (!widget || !IsChildWindow(w)) return;
  if (!IsClass(w, "EDIT") && !IsClass(w, "STATIC") && !IsClass(w, "BUTTON")) return;
  COLORREF text, back;
  GetControlColors(w, text, back);
  const QColor fg(GetRValue(text), GetGValue(text), GetBValue(text));
  const QColor bg(GetRValue(back), GetGValue(back), GetBValue(back));
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Base, bg);
  palette.setColor(QPalette::Window, bg);
  palette.setColor(QPalette::Button, bg);
  palette.setColor(QPalette::Text, fg);
  palette.setColor(QPalette::WindowText, fg);
  palette.setColor(QPalette::ButtonText, fg);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

void TQtHost::TImpl::ApplyCursor(HWND w) {
  QWidget* client = Client(w);
  if (!client) return;
  Qt::CursorShape shape = Qt::ArrowCursor;
  switch (CursorId(GetWindowCursor(w))) {
    case 0: shape = Qt::BlankCursor; break;
    case IDC_IBEAM: shape = Qt::IBeamCursor; break;
    case IDC_WAIT: shape = Qt::WaitCursor; break;
    case IDC_CROSS: shape = Qt::CrossCursor; break;
    case IDC_HAND: shape = Qt::PointingHandCursor; break;
    default: break;
  }
  if (shape == Qt::ArrowCursor) client->unsetCursor();
  else client->setCursor(shape);
}

void TQtHost::TImpl::ApplySelection(HWND w) {
  auto* edit = qobject_cast<QLineEdit*>(Widget(w));
  if (!edit) return;
  const LRESULT sel = SendMessageA(w, EM_GETSEL, 0, 0);
  // Positions count characters; the edit counts UTF-16 units.
  const QList<uint> chars = edit->text().toUcs4();
  auto unit = [&](int position) {
    return static_cast<int>(QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()),
                                              std::min<qsizetype>(position, chars.size())).size());
  };
  const int start = unit(LOWORD(sel)), end = unit(HIWORD(sel));
  edit->setSelection(start, end - start);
}
