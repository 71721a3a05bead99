/*
 * Keeps a name-to-text table ordered by strcasecmp, so lookups ignore letter case. Registering
 * stores only the view, so the table never owns the text.
 */
#include <vantir/framework/Resources.h>

#include <strings.h>

#include <map>

namespace {
struct Caseless {
  bool operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  }
};
// Filled by static initialisers of generated sources: constructed on first use.
std::map<std::string, std::string_view, Caseless>& Table() {
  static std::map<std::string, std::string_view, Caseless> table;
  return table;
}
}  // namespace

void RegisterResourceText(const std::string& name, std::string_view text) { Table()[name] = text; }

std::optional<std::string_view> FindResourceText(const std::string& name) {
  auto it = Table().find(name);
  // An unknown name gives nullopt, which stays distinct from a registered empty text.
  if (it == Table().end()) return std::nullopt;
  return it->second;
}
