/*
 * Implements string lists: TStrings builds Put, Add, IndexOf, text and assignment on the
 * primitives Get, Insert, Delete and Clear that TStringList provides over a vector. Changes report
 * through Changed, which nested BeginUpdate and EndUpdate calls hold back so that a batch raises
 * OnChange once at its end, and only if something changed.
 */
#include <vantir/framework/Strings.h>

#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/Consts.h>

VANTIR_DEFINE_CLASS(TStrings, TPersistent, [](auto&) {})
VANTIR_DEFINE_CLASS(TStringList, TStrings, [](auto&) {})

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // "a\r\nb\n" gives "a" and "b": a trailing newline adds no empty line, a CR before LF is
  // dropped, and empty text gives no lines.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    size_t stop = end;
    if (stop > start && text[stop - 1] == '\r') --stop;
    lines.push_back(text.substr(start, stop - start));
    start = end + 1;
  }
  return lines;
}

void TStrings::Put(int index, const std::string& value) {
  // Delete then Insert would raise OnChange twice; the bracket makes it once.
  BeginUpdate();
  Delete(index);
  Insert(index, value);
  EndUpdate();
}

int TStrings::Add(const std::string& value) {
  const int index = Count();
  Insert(index, value);
  return index;
}

int TStrings::IndexOf(const std::string& value) const {
  for (int i = 0; i < Count(); ++i)
    if (Get(i) == value) return i;
  return -1;
}

std::string TStrings::Text() const {
  std::string text;
  // Each line, the last included, ends in CR LF, so SetText of this text gives back the same
  // lines.
  for (int i = 0; i < Count(); ++i) text += Get(i) + "\r\n";
  return text;
}

void TStrings::SetText(const std::string& value) {
  BeginUpdate();
  Clear();
  for (const std::string& line : SplitLines(value)) Add(line);
  EndUpdate();
}

void TStrings::Assign(TPersistent* source) {
  if (auto* other = dynamic_cast<TStrings*>(source)) {
    BeginUpdate();
    Clear();
    for (int i = 0; i < other->Count(); ++i) Add(other->Get(i));
    EndUpdate();
    return;
  }
  TPersistent::Assign(source);
}

void TStrings::BeginUpdate() {
  // Only the outermost BeginUpdate resets the flag and enters the update state.
  if (updateCount_++ == 0) {
    changedWhileUpdating_ = false;
    SetUpdateState(true);
  }
}

void TStrings::EndUpdate() {
  if (--updateCount_ > 0) return;
  SetUpdateState(false);
  // Nested calls only count down; the outermost one fires OnChange if any change came in between.
  if (changedWhileUpdating_) Changed();
}

void TStrings::Changed() {
  if (updateCount_ > 0) {
    changedWhileUpdating_ = true;
    return;
  }
  if (OnChange) OnChange(this);
}

void TStrings::DefineProperties(TFiler& filer) {
  filer.DefineProperty(
      "Strings",
      [this](const TPropValue& v) {
        const auto* list = std::get_if<TListValue>(&v);
        if (!list) throw EReadError(SInvalidPropertyValue);
        BeginUpdate();
        Clear();
        for (const std::string& s : list->Strings) Add(s);
        EndUpdate();
      },
      [this]() -> TPropValue {
        TListValue list;
        for (int i = 0; i < Count(); ++i) list.Strings.push_back(Get(i));
        return list;
      },
      Count() > 0);
}

size_t TStringList::Check(int index, int limit) const {
  // index must lie in 0..limit: with 3 lines Get(3) throws EListError while Insert(3) appends.
  if (index < 0 || index > limit) throw EListError(Format(SListIndexError, index));
  return static_cast<size_t>(index);
}

std::string TStringList::Get(int index) const { return lines_[Check(index, Count() - 1)]; }

void TStringList::Put(int index, const std::string& value) {
  lines_[Check(index, Count() - 1)] = value;
  Changed();
}

void TStringList::Insert(int index, const std::string& value) {
  lines_.insert(lines_.begin() + static_cast<long>(Check(index, Count())), value);
  Changed();
}

void TStringList::Delete(int index) {
  lines_.erase(lines_.begin() + static_cast<long>(Check(index, Count() - 1)));
  Changed();
}

void TStringList::Clear() {
  if (lines_.empty()) return;
  lines_.clear();
  Changed();
}
