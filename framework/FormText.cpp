/*
 * Parses the form text format into a tree of TObjectNode values. TLexer turns the text into
 * tokens: dotted identifiers, integers, floats, quoted strings with #code points, {hex} binary
 * data and single punctuation. TParser reads one token ahead and descends recursively through
 * object … end blocks, property assignments and values. Each error goes through the given
 * TFormError with a line number, nesting is bounded by kMaxDepth, and ParseFormText requires the
 * whole text to be a single object with nothing but whitespace after it.
 */
#include <vantir/framework/FormText.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

#include <vantir/framework/NumberText.h>

namespace form_text {

namespace {

// Deep enough for any real form; shallow enough that hostile input cannot
// exhaust the stack.
constexpr int kMaxDepth = 64;

// ASCII only, with underscore counted as a letter, so bytes of other characters outside strings
// fall through to the invalid-character error.
bool IsAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlnum(char c) { return IsAlpha(c) || IsDigit(c); }
// Returns -1 for a character that is not a hex digit; callers test for that value.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Encodes one code point in one to four bytes; 0xE9 gives 0xC3 0xA9. Callers pass at most 0x10FFFF
// and never a surrogate.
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


// ---------------------------------------------------------------------------
// Tokens

enum class TTok { End, Ident, Int, Float, String, Binary, Char };

// Only the field that matches Kind is meaningful; Line is where the token starts, after skipped
// whitespace.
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
  // A leading UTF-8 byte order mark is skipped so it is not reported as an invalid character.
  TLexer(std::string_view text, const TFormError& error) : s_(text), error_(error) {
    if (s_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
  }

  // Dispatches on the first character. A '-' starts a number only when a digit or '$' follows, so
  // a lone '-' is an invalid character.
  TToken Next() {
    SkipSpace();
    TToken t;
    t.Line = line_;
    if (pos_ >= s_.size()) return t;
    const char c = s_[pos_];
    if (IsAlpha(c)) {
      t.Kind = TTok::Ident;
      t.Text = Word();
      // A dot joins the parts into one token only when a letter follows, so Font.Size is one path,
      // while the dot of "a." is left and then fails as an invalid character.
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
    // strchr also matches the terminating NUL, so a zero byte in the text has to be excluded
    // explicitly.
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
    // The error shows the whole run of letters, digits and dots, e.g. "12abc" rather than just
    // "12".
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
        // Refused before the shift could pass INT64_MAX, so $7FFFFFFFFFFFFFFF is the largest
        // value; the sign is applied afterwards.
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
    // A fraction needs a digit after the dot, and an exponent needs digits after 'e' and an
    // optional sign; otherwise "1e" leaves an 'e' that the check below refuses.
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
      if (!TextToFloat(std::string_view(first, static_cast<size_t>(last - first)), t.Float)) bad();
    } else {
      t.Kind = TTok::Int;
      // from_chars reads the leading minus itself and reports out-of-range values, so
      // 9223372036854775808 fails rather than wrapping.
      auto [p, ec] = std::from_chars(first, last, t.Int);
      if (ec != std::errc() || p != last) bad();
    }
  }

  // Joins adjacent quoted parts and #code points, e.g. 'a'#65'b' gives aAb, and '' inside quotes
  // gives one quote. A quoted part must end on its own line.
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
        // Takes decimal (#233) or hex (#$E9) digits and checks the value after each digit, so it
        // cannot grow past 0x10FFFF. Surrogates 0xD800–0xDFFF are refused.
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

  // Reads pairs of hex digits, allowing whitespace and line breaks between pairs but not inside
  // one. An unclosed brace reports the line where it opened.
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

// tok_ always holds the next unconsumed token; Advance replaces it.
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
  // At end of input the message adds that the text ended, so a cut-off form reads differently from
  // a wrong token.
  [[noreturn]] void Expected(const std::string& what) const {
    // What is expected is a word of ours ("値") or a token, translated like the rest.
    const std::string expected = Format(SExpected, Translate(what));
    if (tok_.Kind == TTok::End) error_.Fail(tok_.Line, expected + " (" + TranslateText(SUnexpectedEnd) + ")");
    error_.Fail(tok_.Line, expected);
  }
  void ExpectChar(char c) {
    if (!IsChar(c)) Expected(std::string("'") + c + "'");
    Advance();
  }
  // Refuses dotted identifiers where one plain name is needed: object names, class names and set
  // members.
  std::string PlainIdent(const char* what) {
    if (tok_.Kind != TTok::Ident || tok_.Text.find('.') != std::string::npos) Expected(what);
    std::string s = tok_.Text;
    Advance();
    return s;
  }
  void CheckDepth(int depth) const {
    if (depth > kMaxDepth) error_.Fail(tok_.Line, SNestingTooDeep);
  }

  // depth counts nested objects and collection levels, and CheckDepth raises above kMaxDepth so
  // the recursion stays bounded. The name is optional: "object : TButton" has none.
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

  // The path may be dotted, since the lexer joins it into one token; the value is read at the same
  // depth.
  TPropNode Property(int depth) {
    TPropNode p;
    p.Path = tok_.Text;
    p.Line = tok_.Line;
    Advance();
    ExpectChar('=');
    p.Value = Value(depth);
    return p;
  }

  // Joins strings split by '+', e.g. 'ab' + 'cd' gives abcd; each part after '+' must be a string.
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

  // Scalars return at once; only a set '[', a string list '(' or a collection '<' continues below.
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
    // Names are separated by commas, and [] is allowed; a trailing comma fails because a name is
    // expected next.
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
    // Items are separated only by whitespace, and each may itself be joined with '+'.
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
    // A collection adds a depth level, so its items' properties count toward kMaxDepth. An item
    // holds only properties, closed by end, and no nested objects.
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

}  // namespace

// TLexer keeps a string_view of text, so the text must stay alive while the parse runs.
TObjectNode ParseFormText(std::string_view text, const TFormError& error) {
  return TParser(text, error).Form();
}

}  // namespace form_text
