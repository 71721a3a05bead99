#pragma once
// The text of stored forms: parsed into a tree of objects, properties and values
// before anything is applied, so that a syntax error creates nothing. Used by the
// stored-form reader.
#include <strings.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <vantir/framework/Consts.h>
#include <vantir/framework/SysUtils.h>
#include <vantir/framework/TypInfo.h>

namespace form_text {

inline bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Errors name the form and the line.
class TFormError {
 public:
  explicit TFormError(std::string source)
      : source_(source.empty() ? std::string(SFormDefaultSource) : std::move(source)) {}
  std::string Text(int line, const std::string& message) const {
    // The message may be one of the texts as stored (SExtraText): shown translated.
    return Format(SFormLineError, Translate(source_), line, Translate(message));
  }
  [[noreturn]] void Fail(int line, const std::string& message) const {
    throw EReadError(Text(line, message));
  }

 private:
  std::string source_;
};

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

// The whole form; EReadError naming the line when the text is malformed.
TObjectNode ParseFormText(std::string_view text, const TFormError& error);

}  // namespace form_text
