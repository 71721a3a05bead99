#pragma once
// Published properties: what a stored form can read and write by name.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class TPersistent;
class TComponent;

enum class TTypeKind {
  tkInteger,      // 32-bit signed; may have identifiers (colours)
  tkBoolean,      // False / True
  tkEnumeration,  // an identifier out of EnumNames
  tkSet,          // [a, b] out of EnumNames
  tkFloat,
  tkString,
  tkClass,      // an owned sub-object whose own properties are stored (Font.Name, Items = <...>)
  tkComponent,  // a reference to another component by name, resolved after loading
  tkMethod,     // an event, stored as the name of a published method of the form
};

struct TIdent {
  std::string Name;
  bool operator==(const TIdent&) const = default;
};
struct TSetValue {
  std::vector<std::string> Names;
  bool operator==(const TSetValue&) const = default;
};
// A list in parentheses: ('first line' 'second line'), as string lists store them.
struct TListValue {
  std::vector<std::string> Strings;
  bool operator==(const TListValue&) const = default;
};
using TBytes = std::vector<uint8_t>;

// A value as a stored form spells it.
using TPropValue = std::variant<std::monostate, int64_t, double, std::string, TIdent, TSetValue,
                                TBytes, TListValue>;

struct TPropInfo {
  std::string Name;
  TTypeKind Kind = TTypeKind::tkInteger;
  // Enumeration and set members, ordinal = position.
  const std::vector<std::string>* EnumNames = nullptr;
  // Identifiers of integer values (colour names); both or neither.
  std::function<bool(int32_t, std::string&)> IntToIdent;
  std::function<bool(const std::string&, int32_t&)> IdentToInt;
  // Ordinal value (integer, boolean, enumeration, set bits) not written when equal.
  std::optional<int64_t> Default;

  std::function<int64_t(TPersistent&)> GetOrd;
  std::function<void(TPersistent&, int64_t)> SetOrd;
  std::function<double(TPersistent&)> GetFloat;
  std::function<void(TPersistent&, double)> SetFloat;
  std::function<std::string(TPersistent&)> GetString;
  std::function<void(TPersistent&, const std::string&)> SetString;
  std::function<TPersistent*(TPersistent&)> GetObject;
  std::function<TComponent*(TPersistent&)> GetComponent;
  std::function<void(TPersistent&, TComponent*)> SetComponent;
  // Binds the event to the method of that name of the root component (empty: clears).
  std::function<void(TPersistent&, TComponent* root, const std::string& method)> SetMethod;
  // The bound method's name, empty when unassigned or assigned by code.
  std::function<std::string(TPersistent&)> GetMethod;
};

// Names of an enumeration's values, by ordinal. Specialise with VANTIR_ENUM_NAMES.
template <typename E>
struct TEnumNames;

#define VANTIR_ENUM_NAMES(E, ...)                                   \
  template <>                                                       \
  struct TEnumNames<E> {                                            \
    static const std::vector<std::string>& Names() {                \
      static const std::vector<std::string> names = {__VA_ARGS__}; \
      return names;                                                 \
    }                                                               \
  };
