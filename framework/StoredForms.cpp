#include "framework/StoredForms.h"

#include <strings.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "framework/Collections.h"
#include "framework/Component.h"
#include "framework/Consts.h"
#include "framework/Persistent.h"
#include "framework/Resources.h"
#include "framework/Streams.h"
#include "framework/SysUtils.h"
#include "framework/TypInfo.h"

namespace {

// Deep enough for any real form; shallow enough that hostile input cannot
// exhaust the stack.
constexpr int kMaxDepth = 64;

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}
bool IsAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlnum(char c) { return IsAlpha(c) || IsDigit(c); }
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

class TFormError {
 public:
  explicit TFormError(std::string source)
      : source_(source.empty() ? std::string(SFormDefaultSource) : std::move(source)) {}
  std::string Text(int line, const std::string& message) const {
    return Format(SFormLineError, source_, line, message);
  }
  [[noreturn]] void Fail(int line, const std::string& message) const {
    throw EReadError(Text(line, message));
  }

 private:
  std::string source_;
};

// ---------------------------------------------------------------------------
// Tokens

enum class TTok { End, Ident, Int, Float, String, Binary, Char };

struct TToken {
  TTok Kind = TTok::End;
  std::string Text;  // identifier or string value
  int64_t Int = 0;
  double Float = 0;
  TBytes Bytes;
  char Ch = 0;
  int Line = 1;
};

class TLexer {
 public:
  TLexer(std::string_view text, const TFormError& error) : s_(text), error_(error) {
    if (s_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
  }

  TToken Next() {
    SkipSpace();
    TToken t;
    t.Line = line_;
    if (pos_ >= s_.size()) return t;
    const char c = s_[pos_];
    if (IsAlpha(c)) {
      t.Kind = TTok::Ident;
      t.Text = Word();
      while (pos_ + 1 < s_.size() && s_[pos_] == '.' && IsAlpha(s_[pos_ + 1])) {
        ++pos_;
        t.Text += '.';
        t.Text += Word();
      }
      return t;
    }
    if (IsDigit(c) || c == '$' || (c == '-' && pos_ + 1 < s_.size() && (IsDigit(s_[pos_ + 1]) || s_[pos_ + 1] == '$'))) {
      Number(t);
      return t;
    }
    if (c == '\'' || c == '#') {
      t.Kind = TTok::String;
      t.Text = String();
      return t;
    }
    if (c == '{') {
      t.Kind = TTok::Binary;
      t.Bytes = Binary();
      return t;
    }
    if (std::strchr("=:[](),<>+", c) != nullptr && c != '\0') {
      t.Kind = TTok::Char;
      t.Ch = c;
      ++pos_;
      return t;
    }
    error_.Fail(line_, Format(SInvalidCharacter, static_cast<int>(static_cast<unsigned char>(c))));
  }

 private:
  void SkipSpace() {
    while (pos_ < s_.size()) {
      const char c = s_[pos_];
      if (c == '\n') {
        ++line_;
      } else if (c != ' ' && c != '\t' && c != '\r') {
        return;
      }
      ++pos_;
    }
  }

  std::string Word() {
    const size_t start = pos_;
    while (pos_ < s_.size() && IsAlnum(s_[pos_])) ++pos_;
    return std::string(s_.substr(start, pos_ - start));
  }

  void Number(TToken& t) {
    const size_t start = pos_;
    const bool negative = s_[pos_] == '-';
    if (negative) ++pos_;
    auto bad = [&] {
      size_t end = pos_;
      while (end < s_.size() && (IsAlnum(s_[end]) || s_[end] == '.')) ++end;
      error_.Fail(line_, Format(SInvalidNumber, std::string(s_.substr(start, end - start))));
    };
    if (pos_ < s_.size() && s_[pos_] == '$') {
      ++pos_;
      uint64_t v = 0;
      size_t digits = 0;
      while (pos_ < s_.size() && HexValue(s_[pos_]) >= 0) {
        if (v > (uint64_t{INT64_MAX} >> 4)) bad();
        v = (v << 4) | static_cast<uint64_t>(HexValue(s_[pos_]));
        ++pos_;
        ++digits;
      }
      if (digits == 0 || (pos_ < s_.size() && IsAlnum(s_[pos_]))) bad();
      t.Kind = TTok::Int;
      t.Int = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
      return;
    }
    while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
    bool isFloat = false;
    if (pos_ + 1 < s_.size() && s_[pos_] == '.' && IsDigit(s_[pos_ + 1])) {
      isFloat = true;
      ++pos_;
      while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
    }
    if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
      size_t p = pos_ + 1;
      if (p < s_.size() && (s_[p] == '+' || s_[p] == '-')) ++p;
      if (p < s_.size() && IsDigit(s_[p])) {
        isFloat = true;
        pos_ = p;
        while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
      }
    }
    if (pos_ < s_.size() && (IsAlnum(s_[pos_]) || s_[pos_] == '.')) bad();
    const char* first = s_.data() + start;
    const char* last = s_.data() + pos_;
    if (isFloat) {
      t.Kind = TTok::Float;
      auto [p, ec] = std::from_chars(first, last, t.Float);
      if (ec != std::errc() || p != last || !std::isfinite(t.Float)) bad();
    } else {
      t.Kind = TTok::Int;
      auto [p, ec] = std::from_chars(first, last, t.Int);
      if (ec != std::errc() || p != last) bad();
    }
  }

  std::string String() {
    std::string out;
    while (pos_ < s_.size()) {
      if (s_[pos_] == '\'') {
        ++pos_;
        for (;;) {
          if (pos_ >= s_.size() || s_[pos_] == '\n' || s_[pos_] == '\r')
            error_.Fail(line_, SUnterminatedString);
          if (s_[pos_] == '\'') {
            if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {
              out += '\'';
              pos_ += 2;
              continue;
            }
            ++pos_;
            break;
          }
          out += s_[pos_++];
        }
      } else if (s_[pos_] == '#') {
        const size_t start = pos_++;
        const bool hex = pos_ < s_.size() && s_[pos_] == '$';
        if (hex) ++pos_;
        uint32_t cp = 0;
        size_t digits = 0;
        auto bad = [&] {
          size_t end = pos_;
          while (end < s_.size() && IsAlnum(s_[end])) ++end;
          error_.Fail(line_, Format(SInvalidCodePoint, std::string(s_.substr(start, end - start))));
        };
        while (pos_ < s_.size() && (hex ? HexValue(s_[pos_]) >= 0 : IsDigit(s_[pos_]))) {
          cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(hex ? HexValue(s_[pos_]) : s_[pos_] - '0');
          if (cp > 0x10FFFF) bad();
          ++pos_;
          ++digits;
        }
        if (digits == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) bad();
        AppendUtf8(out, cp);
      } else {
        break;
      }
    }
    return out;
  }

  TBytes Binary() {
    const int startLine = line_;
    ++pos_;  // '{'
    TBytes out;
    for (;;) {
      SkipSpace();
      if (pos_ >= s_.size()) error_.Fail(startLine, SInvalidBinary);
      if (s_[pos_] == '}') {
        ++pos_;
        return out;
      }
      const int hi = HexValue(s_[pos_]);
      const int lo = pos_ + 1 < s_.size() ? HexValue(s_[pos_ + 1]) : -1;
      if (hi < 0 || lo < 0) error_.Fail(line_, SInvalidBinary);
      out.push_back(static_cast<uint8_t>(hi * 16 + lo));
      pos_ += 2;
    }
  }

  std::string_view s_;
  size_t pos_ = 0;
  int line_ = 1;
  const TFormError& error_;
};

// ---------------------------------------------------------------------------
// The parsed form

struct TPropNode;
struct TItemNode {
  std::vector<TPropNode> Props;
  int Line = 0;
};
struct TValueNode {
  bool IsCollection = false;
  TPropValue Scalar;
  std::vector<TItemNode> Items;
};
struct TPropNode {
  std::string Path;
  TValueNode Value;
  int Line = 0;
};
struct TObjectNode {
  std::string Name;
  std::string ClassName;
  int Line = 0;
  std::vector<TPropNode> Props;
  std::vector<TObjectNode> Children;
};

class TParser {
 public:
  TParser(std::string_view text, const TFormError& error) : lexer_(text, error), error_(error) {
    Advance();
  }

  TObjectNode Form() {
    TObjectNode root = Object(0);
    if (tok_.Kind != TTok::End) error_.Fail(tok_.Line, SExtraText);
    return root;
  }

 private:
  void Advance() { tok_ = lexer_.Next(); }
  bool IsKeyword(const char* word) const {
    return tok_.Kind == TTok::Ident && SameText(tok_.Text, word);
  }
  bool IsChar(char c) const { return tok_.Kind == TTok::Char && tok_.Ch == c; }
  [[noreturn]] void Expected(const std::string& what) const {
    if (tok_.Kind == TTok::End) error_.Fail(tok_.Line, Format(SExpected, what) + " (" + SUnexpectedEnd + ")");
    error_.Fail(tok_.Line, Format(SExpected, what));
  }
  void ExpectChar(char c) {
    if (!IsChar(c)) Expected(std::string("'") + c + "'");
    Advance();
  }
  std::string PlainIdent(const char* what) {
    if (tok_.Kind != TTok::Ident || tok_.Text.find('.') != std::string::npos) Expected(what);
    std::string s = tok_.Text;
    Advance();
    return s;
  }
  void CheckDepth(int depth) const {
    if (depth > kMaxDepth) error_.Fail(tok_.Line, SNestingTooDeep);
  }

  TObjectNode Object(int depth) {
    CheckDepth(depth);
    if (!IsKeyword("object")) Expected("'object'");
    TObjectNode node;
    node.Line = tok_.Line;
    Advance();
    if (!IsChar(':')) node.Name = PlainIdent("名前");
    ExpectChar(':');
    node.ClassName = PlainIdent("クラス名");
    for (;;) {
      if (IsKeyword("end")) {
        Advance();
        return node;
      }
      if (IsKeyword("object")) {
        node.Children.push_back(Object(depth + 1));
      } else if (tok_.Kind == TTok::Ident) {
        node.Props.push_back(Property(depth));
      } else {
        Expected("'end'");
      }
    }
  }

  TPropNode Property(int depth) {
    TPropNode p;
    p.Path = tok_.Text;
    p.Line = tok_.Line;
    Advance();
    ExpectChar('=');
    p.Value = Value(depth);
    return p;
  }

  std::string StringValue() {
    std::string s = tok_.Text;
    Advance();
    while (IsChar('+')) {
      Advance();
      if (tok_.Kind != TTok::String) Expected("文字列");
      s += tok_.Text;
      Advance();
    }
    return s;
  }

  TValueNode Value(int depth) {
    TValueNode v;
    switch (tok_.Kind) {
      case TTok::Int: v.Scalar = tok_.Int; Advance(); return v;
      case TTok::Float: v.Scalar = tok_.Float; Advance(); return v;
      case TTok::String: v.Scalar = StringValue(); return v;
      case TTok::Ident: v.Scalar = TIdent{tok_.Text}; Advance(); return v;
      case TTok::Binary: v.Scalar = std::move(tok_.Bytes); Advance(); return v;
      case TTok::End: Expected("値");
      case TTok::Char: break;
    }
    if (IsChar('[')) {
      Advance();
      TSetValue set;
      if (!IsChar(']')) {
        for (;;) {
          set.Names.push_back(PlainIdent("識別子"));
          if (IsChar(']')) break;
          ExpectChar(',');
        }
      }
      Advance();
      v.Scalar = std::move(set);
      return v;
    }
    if (IsChar('(')) {
      Advance();
      TListValue list;
      while (!IsChar(')')) {
        if (tok_.Kind != TTok::String) Expected("')'");
        list.Strings.push_back(StringValue());
      }
      Advance();
      v.Scalar = std::move(list);
      return v;
    }
    if (IsChar('<')) {
      CheckDepth(depth + 1);
      Advance();
      v.IsCollection = true;
      while (!IsChar('>')) {
        if (!IsKeyword("item")) Expected("'item'");
        TItemNode item;
        item.Line = tok_.Line;
        Advance();
        while (!IsKeyword("end")) {
          if (tok_.Kind != TTok::Ident) Expected("'end'");
          item.Props.push_back(Property(depth + 1));
        }
        Advance();
        v.Items.push_back(std::move(item));
      }
      Advance();
      return v;
    }
    Expected("値");
  }

  TLexer lexer_;
  const TFormError& error_;
  TToken tok_;
};

// Tells the reader when a component it made or read is freed under it, so that it
// never touches a freed component.
class TReadGuard : public TComponent {
 public:
  explicit TReadGuard(std::vector<std::vector<TComponent*>*> lists)
      : TComponent(nullptr), lists_(std::move(lists)) {}
  void Watch(TComponent* c) { FreeNotification(c); }

 protected:
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    if (op != opRemove) return;
    for (auto* list : lists_)
      for (auto& entry : *list)
        if (entry == c) entry = nullptr;
  }

 private:
  std::vector<std::vector<TComponent*>*> lists_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Applying a parsed form to components

class TReader {
 public:
  TReader(TComponent* root, const TFormError& error)
      : root_(root), error_(error), guard_({&loaded_, &created_}) {}

  void ReadRoot(const TObjectNode& node) {
    bool classFits = false;
    for (const TClassInfo* c = &root_->ClassType(); c; c = c->Parent)
      if (SameText(c->Name, node.ClassName)) classFits = true;
    if (!classFits)
      error_.Fail(node.Line, Format(SRootClassMismatch, node.ClassName, root_->ClassName()));

    root_->BeginLoading();
    loaded_.push_back(root_);
    try {
      if (!node.Name.empty()) root_->SetName(node.Name);
      std::vector<TStep> steps;
      for (const auto& p : node.Props) ApplyProperty(root_, p, 0, steps);
      for (const auto& child : node.Children) ReadChild(child, root_);
      ResolveReferences();
    } catch (...) {
      Undo();
      throw;
    }
    // Every component gets its end of loading even when an earlier one fails;
    // the first failure is raised afterwards.
    std::exception_ptr first;
    for (size_t i = 0; i < loaded_.size(); ++i) {
      TComponent* c = loaded_[i];
      if (!c) continue;
      try {
        c->Loaded();
      } catch (...) {
        if (!first) first = std::current_exception();
      }
    }
    if (first) std::rethrow_exception(first);
  }

 private:
  // How to find an object again from a component: through sub-object properties
  // and collection items (by ID), so that a reference is never set on an object
  // that was freed after it was read.
  struct TStep {
    bool Item = false;
    std::string Property;
    int ID = 0;
  };
  struct TFixup {
    size_t Component;
    std::vector<TStep> Steps;
    const TPropInfo* Prop;
    std::string Reference;
    int Line;
  };

  // A filer that hands one stored value to the class's handler of that name.
  class TReadFiler : public TFiler {
   public:
    TReadFiler(const TReader& reader, const TPropNode& prop, std::string name)
        : reader_(reader), prop_(prop), name_(std::move(name)) {}
    bool Found = false;

    void DefineProperty(const std::string& name, std::function<void(const TPropValue&)> readData,
                        std::function<TPropValue()>, bool) override {
      if (!Take(name)) return;
      if (!readData) reader_.error_.Fail(prop_.Line, Format(SReadOnlyProperty, prop_.Path));
      readData(prop_.Value.Scalar);
    }
    void DefineBinaryProperty(const std::string& name, std::function<void(TStream&)> readData,
                              std::function<void(TStream&)>, bool) override {
      if (!Take(name)) return;
      if (!readData) reader_.error_.Fail(prop_.Line, Format(SReadOnlyProperty, prop_.Path));
      const auto* bytes = std::get_if<TBytes>(&prop_.Value.Scalar);
      if (!bytes) reader_.error_.Fail(prop_.Line, Format(SInvalidValueOf, prop_.Path));
      TMemoryStream stream;
      if (!bytes->empty()) stream.WriteBuffer(bytes->data(), static_cast<int64_t>(bytes->size()));
      stream.SetPosition(0);
      readData(stream);
    }

   private:
    bool Take(const std::string& name) {
      if (Found || !SameText(name, name_)) return false;
      Found = true;
      if (prop_.Value.IsCollection) reader_.error_.Fail(prop_.Line, Format(SInvalidValueOf, prop_.Path));
      return true;
    }
    const TReader& reader_;
    const TPropNode& prop_;
    std::string name_;
  };

  void ReadChild(const TObjectNode& node, TComponent* parent) {
    const TClassInfo* cls = FindClassInfo(node.ClassName);
    if (!cls) throw EClassNotFound(error_.Text(node.Line, Format(SClassNotFound, node.ClassName)));
    if (!cls->CreateComponent) error_.Fail(node.Line, Format(SNotAComponentClass, node.ClassName));

    TComponent* comp = node.Name.empty() ? nullptr : root_->FindComponent(node.Name);
    if (comp) {
      if (!comp->InheritsFrom(*cls)) error_.Fail(node.Line, Format(SDuplicateName, node.Name));
      for (TComponent* c : loaded_)
        if (c == comp) error_.Fail(node.Line, Format(SComponentReadTwice, node.Name));
      comp->BeginLoading();
    } else {
      comp = cls->CreateComponent(root_);
      created_.push_back(comp);
      guard_.Watch(comp);
      comp->BeginLoading();
      if (!node.Name.empty()) comp->SetName(node.Name);
    }
    loaded_.push_back(comp);
    guard_.Watch(comp);
    const size_t index = loaded_.size() - 1;

    if (!node.Name.empty())
      if (const TFieldInfo* field = root_->ClassType().FindField(node.Name))
        if (!field->Set(root_, comp))
          error_.Fail(node.Line, Format(SFieldClassMismatch, node.Name, node.ClassName));
    if (comp->HasParent()) comp->SetParentComponent(parent);

    std::vector<TStep> steps;
    for (const auto& p : node.Props) ApplyProperty(comp, p, index, steps);
    for (const auto& child : node.Children) ReadChild(child, comp);
  }

  void ApplyProperty(TPersistent* obj, const TPropNode& p, size_t component, std::vector<TStep>& steps) {
    const size_t depth = steps.size();
    std::string_view rest = p.Path;
    TPersistent* target = obj;
    for (size_t dot; (dot = rest.find('.')) != std::string_view::npos; rest.remove_prefix(dot + 1)) {
      const std::string_view segment = rest.substr(0, dot);
      const TPropInfo* pi = target->ClassType().FindProperty(segment);
      if (!pi || pi->Kind != TTypeKind::tkClass || !pi->GetObject)
        error_.Fail(p.Line, Format(SUnknownProperty, p.Path));
      TPersistent* sub = pi->GetObject(*target);
      if (!sub) error_.Fail(p.Line, Format(SNoSubObject, std::string(segment)));
      steps.push_back(TStep{false, pi->Name, 0});
      target = sub;
    }
    if (const TPropInfo* pi = target->ClassType().FindProperty(rest)) {
      SetProperty(target, pi, p, component, steps);
    } else {
      TReadFiler filer(*this, p, std::string(rest));
      target->DefineProperties(filer);
      if (!filer.Found) error_.Fail(p.Line, Format(SUnknownProperty, p.Path));
    }
    steps.resize(depth);
  }

  void SetProperty(TPersistent* obj, const TPropInfo* pi, const TPropNode& p, size_t component,
                   std::vector<TStep>& steps) {
    const TValueNode& v = p.Value;
    auto invalid = [&]() { error_.Fail(p.Line, Format(SInvalidValueOf, p.Path)); };
    if (pi->Kind == TTypeKind::tkClass) {
      if (!v.IsCollection) invalid();
      ReadCollection(obj, pi, p, component, steps);
      return;
    }
    if (v.IsCollection) invalid();
    const auto* ident = std::get_if<TIdent>(&v.Scalar);
    const auto* integer = std::get_if<int64_t>(&v.Scalar);
    auto readOnly = [&]() { error_.Fail(p.Line, Format(SReadOnlyProperty, p.Path)); };

    switch (pi->Kind) {
      case TTypeKind::tkInteger: {
        if (!pi->SetOrd) readOnly();
        int32_t fromIdent = 0;
        if (integer && *integer >= INT32_MIN && *integer <= int64_t{UINT32_MAX})
          pi->SetOrd(*obj, static_cast<int32_t>(static_cast<uint32_t>(*integer)));
        else if (ident && pi->IdentToInt && pi->IdentToInt(ident->Name, fromIdent))
          pi->SetOrd(*obj, fromIdent);
        else
          invalid();
        return;
      }
      case TTypeKind::tkBoolean:
        if (!pi->SetOrd) readOnly();
        if (ident && SameText(ident->Name, "True"))
          pi->SetOrd(*obj, 1);
        else if (ident && SameText(ident->Name, "False"))
          pi->SetOrd(*obj, 0);
        else
          invalid();
        return;
      case TTypeKind::tkEnumeration: {
        if (!pi->SetOrd) readOnly();
        const int ord = ident && pi->EnumNames ? Ordinal(*pi->EnumNames, ident->Name) : -1;
        if (ord < 0) invalid();
        pi->SetOrd(*obj, ord);
        return;
      }
      case TTypeKind::tkSet: {
        if (!pi->SetOrd) readOnly();
        const auto* set = std::get_if<TSetValue>(&v.Scalar);
        if (!set || !pi->EnumNames) invalid();
        uint64_t bits = 0;
        for (const auto& name : set->Names) {
          const int ord = Ordinal(*pi->EnumNames, name);
          if (ord < 0 || ord >= 64) invalid();
          bits |= uint64_t{1} << ord;
        }
        pi->SetOrd(*obj, static_cast<int64_t>(bits));
        return;
      }
      case TTypeKind::tkFloat:
        if (!pi->SetFloat) readOnly();
        if (const auto* f = std::get_if<double>(&v.Scalar))
          pi->SetFloat(*obj, *f);
        else if (integer)
          pi->SetFloat(*obj, static_cast<double>(*integer));
        else
          invalid();
        return;
      case TTypeKind::tkString: {
        if (!pi->SetString) readOnly();
        const auto* s = std::get_if<std::string>(&v.Scalar);
        if (!s) invalid();
        pi->SetString(*obj, *s);
        return;
      }
      case TTypeKind::tkComponent:
        if (!pi->SetComponent) readOnly();
        if (!ident) invalid();
        if (SameText(ident->Name, "nil"))
          pi->SetComponent(*obj, nullptr);
        else
          fixups_.push_back(TFixup{component, steps, pi, ident->Name, p.Line});
        return;
      case TTypeKind::tkMethod:
        if (!pi->SetMethod) readOnly();
        if (!ident || ident->Name.find('.') != std::string::npos) invalid();
        try {
          pi->SetMethod(*obj, root_, SameText(ident->Name, "nil") ? std::string() : ident->Name);
        } catch (const EReadError& e) {
          error_.Fail(p.Line, e.Message);
        }
        return;
      case TTypeKind::tkClass:
        break;
    }
    invalid();
  }

  static int Ordinal(const std::vector<std::string>& names, const std::string& name) {
    for (size_t i = 0; i < names.size(); ++i)
      if (SameText(names[i], name)) return static_cast<int>(i);
    return -1;
  }

  void ReadCollection(TPersistent* obj, const TPropInfo* pi, const TPropNode& p, size_t component,
                      std::vector<TStep>& steps) {
    auto* collection = dynamic_cast<TCollection*>(pi->GetObject ? pi->GetObject(*obj) : nullptr);
    if (!collection) error_.Fail(p.Line, Format(SNotACollection, p.Path));
    steps.push_back(TStep{false, pi->Name, 0});
    collection->BeginUpdate();
    try {
      collection->Clear();
      for (const auto& item : p.Value.Items) {
        TCollectionItem* made = collection->Add();
        steps.push_back(TStep{true, std::string(), made->ID()});
        for (const auto& ip : item.Props) ApplyProperty(made, ip, component, steps);
        steps.pop_back();
      }
    } catch (...) {
      try {
        collection->EndUpdate();
      } catch (...) {
      }
      throw;
    }
    collection->EndUpdate();
    steps.pop_back();
  }

  TPersistent* Locate(const TFixup& f) const {
    TPersistent* obj = loaded_[f.Component];
    for (const auto& step : f.Steps) {
      if (!obj) return nullptr;
      if (step.Item) {
        auto* collection = dynamic_cast<TCollection*>(obj);
        obj = collection ? collection->FindItemID(step.ID) : nullptr;
      } else {
        const TPropInfo* pi = obj->ClassType().FindProperty(step.Property);
        obj = pi && pi->GetObject ? pi->GetObject(*obj) : nullptr;
      }
    }
    return obj;
  }

  TComponent* FindReference(const std::string& name) const {
    const size_t dot = name.find('.');
    if (dot == std::string::npos) {
      if (!root_->Name().empty() && SameText(name, root_->Name())) return root_;
      return root_->FindComponent(name);
    }
    // Owner.Component: only the form being read is known here.
    if (!SameText(std::string_view(name).substr(0, dot), root_->Name())) return nullptr;
    const std::string rest = name.substr(dot + 1);
    return rest.find('.') == std::string::npos ? root_->FindComponent(rest) : nullptr;
  }

  void ResolveReferences() {
    for (const auto& f : fixups_) {
      TPersistent* obj = Locate(f);
      if (!obj) continue;  // freed since it was read
      TComponent* target = FindReference(f.Reference);
      if (!target) error_.Fail(f.Line, Format(SUnresolvedReference, f.Reference));
      try {
        f.Prop->SetComponent(*obj, target);
      } catch (const EReadError& e) {
        error_.Fail(f.Line, e.Message);
      }
    }
  }

  void Undo() {
    for (size_t i = created_.size(); i-- > 0;) {
      TComponent* c = created_[i];
      if (!c) continue;
      if (!c->Name().empty())
        if (const TFieldInfo* field = root_->ClassType().FindField(c->Name())) field->Set(root_, nullptr);
      delete c;
    }
    for (TComponent* c : loaded_)
      if (c) c->state_.Exclude(csLoading);
  }

  TComponent* root_;
  const TFormError& error_;
  std::vector<TComponent*> loaded_;   // root first, then in the order read
  std::vector<TComponent*> created_;  // made by this read
  std::vector<TFixup> fixups_;
  TReadGuard guard_;
};

// ---------------------------------------------------------------------------
// Writing

namespace {

std::string QuoteString(const std::string& s) {
  if (s.empty()) return "''";
  std::string out;
  bool quoted = false;
  for (char ch : s) {
    const auto u = static_cast<unsigned char>(ch);
    if (u < 0x20 || u == 0x7F) {
      if (quoted) out += '\'';
      quoted = false;
      out += '#' + std::to_string(u);
    } else {
      if (!quoted) out += '\'';
      quoted = true;
      if (ch == '\'') out += '\'';
      out += ch;
    }
  }
  if (quoted) out += '\'';
  return out;
}

std::string FormatFloat(double d) {
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, d);
  std::string s(buf, ec == std::errc() ? p : buf);
  // Keep it a float when read back.
  if (s.find_first_of(".eE") == std::string::npos) s += ".0";
  return s;
}

}  // namespace

class TWriter {
 public:
  explicit TWriter(TComponent* root) : root_(root) {}

  std::string Write() {
    WriteComponent(root_, 0);
    return std::move(out_);
  }

 private:
  class TWriteFiler : public TFiler {
   public:
    std::vector<std::pair<std::string, TPropValue>> Values;
    void DefineProperty(const std::string& name, std::function<void(const TPropValue&)>,
                        std::function<TPropValue()> writeData, bool hasData) override {
      if (hasData && writeData) Values.emplace_back(name, writeData());
    }
    void DefineBinaryProperty(const std::string& name, std::function<void(TStream&)>,
                              std::function<void(TStream&)> writeData, bool hasData) override {
      if (!hasData || !writeData) return;
      TMemoryStream stream;
      writeData(stream);
      Values.emplace_back(name, stream.Bytes());
    }
  };

  void Line(int indent, const std::string& text) {
    out_.append(static_cast<size_t>(indent) * 2, ' ');
    out_ += text;
    out_ += '\n';
  }

  void WriteComponent(TComponent* c, int indent) {
    Line(indent, "object " + c->Name() + ": " + c->ClassName());
    WriteProperties(c, "", indent + 1, 0);
    c->GetChildren([&](TComponent* child) { WriteComponent(child, indent + 1); }, root_);
    Line(indent, "end");
  }

  std::string ReferenceName(TComponent* c) const {
    if (c == root_) return root_->Name();
    if (c->Owner() == root_) return c->Name();
    if (c->Owner() && !c->Owner()->Name().empty() && !c->Name().empty())
      return c->Owner()->Name() + "." + c->Name();
    return c->Name();
  }

  void WriteProperties(TPersistent* obj, const std::string& prefix, int indent, int depth) {
    if (depth > 16) return;  // a sub-object graph that loops back on itself
    for (const TPropInfo* pi : obj->ClassType().Properties()) {
      if (prefix.empty() && pi->Name == "Name" && dynamic_cast<TComponent*>(obj)) continue;
      const std::string name = prefix + pi->Name;
      auto ordinalStored = [&](int64_t v) { return pi->SetOrd && !(pi->Default && *pi->Default == v); };
      switch (pi->Kind) {
        case TTypeKind::tkInteger: {
          const int64_t v = pi->GetOrd(*obj);
          if (!ordinalStored(v)) break;
          std::string ident;
          if (pi->IntToIdent && pi->IntToIdent(static_cast<int32_t>(v), ident))
            Line(indent, name + " = " + ident);
          else
            Line(indent, name + " = " + std::to_string(v));
          break;
        }
        case TTypeKind::tkBoolean: {
          const int64_t v = pi->GetOrd(*obj);
          if (ordinalStored(v)) Line(indent, name + (v ? " = True" : " = False"));
          break;
        }
        case TTypeKind::tkEnumeration: {
          const int64_t v = pi->GetOrd(*obj);
          if (ordinalStored(v) && pi->EnumNames && v >= 0 && v < static_cast<int64_t>(pi->EnumNames->size()))
            Line(indent, name + " = " + (*pi->EnumNames)[static_cast<size_t>(v)]);
          break;
        }
        case TTypeKind::tkSet: {
          const int64_t v = pi->GetOrd(*obj);
          if (!ordinalStored(v) || !pi->EnumNames) break;
          std::string text;
          for (size_t i = 0; i < pi->EnumNames->size() && i < 64; ++i)
            if (static_cast<uint64_t>(v) & (uint64_t{1} << i))
              text += (text.empty() ? "" : ", ") + (*pi->EnumNames)[i];
          Line(indent, name + " = [" + text + "]");
          break;
        }
        case TTypeKind::tkFloat: {
          if (!pi->SetFloat) break;
          const double d = pi->GetFloat(*obj);
          if (std::isfinite(d)) Line(indent, name + " = " + FormatFloat(d));
          break;
        }
        case TTypeKind::tkString:
          // An empty text is the default of every text property.
          if (pi->SetString) {
            const std::string text = pi->GetString(*obj);
            if (!text.empty()) Line(indent, name + " = " + QuoteString(text));
          }
          break;
        case TTypeKind::tkComponent: {
          TComponent* c = pi->SetComponent ? pi->GetComponent(*obj) : nullptr;
          const std::string ref = c ? ReferenceName(c) : std::string();
          if (!ref.empty()) Line(indent, name + " = " + ref);
          break;
        }
        case TTypeKind::tkMethod: {
          const std::string method = pi->GetMethod ? pi->GetMethod(*obj) : std::string();
          if (!method.empty()) Line(indent, name + " = " + method);
          break;
        }
        case TTypeKind::tkClass: {
          TPersistent* sub = pi->GetObject ? pi->GetObject(*obj) : nullptr;
          if (!sub || dynamic_cast<TComponent*>(sub)) break;
          if (auto* collection = dynamic_cast<TCollection*>(sub))
            WriteCollection(*collection, name, indent, depth);
          else
            WriteProperties(sub, name + ".", indent, depth + 1);
          break;
        }
      }
    }
    TWriteFiler filer;
    obj->DefineProperties(filer);
    for (const auto& [name, value] : filer.Values) WriteValue(prefix + name, value, indent);
  }

  void WriteCollection(TCollection& collection, const std::string& name, int indent, int depth) {
    if (collection.Count() == 0) return;
    Line(indent, name + " = <");
    for (int i = 0; i < collection.Count(); ++i) {
      Line(indent + 1, "item");
      WriteProperties(collection.Items(i), "", indent + 2, depth + 1);
      Line(indent + 1, "end");
    }
    out_.pop_back();  // the closing bracket follows the last 'end'
    out_ += ">\n";
  }

  void WriteValue(const std::string& name, const TPropValue& value, int indent) {
    const std::string head = name + " = ";
    if (const auto* i = std::get_if<int64_t>(&value)) {
      Line(indent, head + std::to_string(*i));
    } else if (const auto* d = std::get_if<double>(&value)) {
      if (std::isfinite(*d)) Line(indent, head + FormatFloat(*d));
    } else if (const auto* s = std::get_if<std::string>(&value)) {
      Line(indent, head + QuoteString(*s));
    } else if (const auto* id = std::get_if<TIdent>(&value)) {
      Line(indent, head + id->Name);
    } else if (const auto* set = std::get_if<TSetValue>(&value)) {
      std::string text;
      for (const auto& n : set->Names) text += (text.empty() ? "" : ", ") + n;
      Line(indent, head + "[" + text + "]");
    } else if (const auto* bytes = std::get_if<TBytes>(&value)) {
      if (bytes->empty()) {
        Line(indent, head + "{}");
        return;
      }
      Line(indent, head + "{");
      static const char* digits = "0123456789ABCDEF";
      for (size_t at = 0; at < bytes->size(); at += 32) {
        std::string row;
        for (size_t k = at; k < bytes->size() && k < at + 32; ++k) {
          row += digits[(*bytes)[k] >> 4];
          row += digits[(*bytes)[k] & 15];
        }
        if (at + 32 >= bytes->size()) row += '}';
        Line(indent + 1, row);
      }
    } else if (const auto* list = std::get_if<TListValue>(&value)) {
      if (list->Strings.empty()) {
        Line(indent, head + "()");
        return;
      }
      Line(indent, head + "(");
      for (size_t k = 0; k < list->Strings.size(); ++k)
        Line(indent + 1, QuoteString(list->Strings[k]) + (k + 1 == list->Strings.size() ? ")" : ""));
    }
  }

  TComponent* root_;
  std::string out_;
};

void ReadComponentText(TComponent* root, std::string_view text, const std::string& sourceName) {
  const TFormError error(sourceName);
  const TObjectNode node = TParser(text, error).Form();
  TReader(root, error).ReadRoot(node);
}

void ReadComponentResource(TComponent* root, const std::string& resourceName) {
  const std::optional<std::string_view> text = FindResourceText(resourceName);
  if (!text) throw EResNotFound(Format(SResourceNotFound, resourceName));
  ReadComponentText(root, *text, resourceName);
}

std::string WriteComponentText(TComponent* root) { return TWriter(root).Write(); }

void CheckFormTextSyntax(std::string_view text) {
  const TFormError error("");
  TParser(text, error).Form();
}
