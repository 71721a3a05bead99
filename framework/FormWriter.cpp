// The stored-form writer: a component tree back as text, in stored order.
#include <vantir/framework/StoredForms.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include <vantir/framework/Collections.h>
#include <vantir/framework/Component.h>
#include <vantir/framework/Consts.h>
#include <vantir/framework/NumberText.h>
#include <vantir/framework/Persistent.h>
#include <vantir/framework/Streams.h>
#include <vantir/framework/SysUtils.h>
#include <vantir/framework/TypInfo.h>

namespace {

// Printable runs go inside single quotes, with an embedded quote doubled; bytes below 0x20 and
// 0x7F go outside the quotes as #n. Bytes of 0x80 and up stay quoted. For example, a, tab, b,
// quote gives 'a'#9'b''' and an empty text gives ''.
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

// Keep it a float when read back.
std::string FormatFloat(double d) {
  // The suffix is added only when the text has no '.', 'e' or 'E'. If FloatToText gives "3", the
  // result is "3.0"; "2.5" and "1E10" are left as they are.
  std::string s = FloatToText(d);
  if (s.find_first_of(".eE") == std::string::npos) s += ".0";
  return s;
}

}  // namespace

// Write moves the buffer out, so each TWriter yields its text once; WriteComponentText builds a
// fresh one for every call.
class TWriter {
 public:
  explicit TWriter(TComponent* root) : root_(root) {}

  std::string Write() {
    WriteComponent(root_, 0);
    return std::move(out_);
  }

 private:
  // Gathers the extra values an object declares in DefineProperties. Only those with hasData and a
  // writer are kept; the read callbacks are ignored. Binary data is run into a memory stream and
  // kept as its bytes.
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

  // Two spaces per indent level.
  void Line(int indent, const std::string& text) {
    out_.append(static_cast<size_t>(indent) * 2, ' ');
    out_ += text;
    out_ += '\n';
  }

  // The name goes in the header line, which is why WriteProperties skips the Name property at a
  // component's top level. Children are written nested one level deeper, between the header and
  // its "end".
  void WriteComponent(TComponent* c, int indent) {
    Line(indent, "object " + c->Name() + ": " + c->ClassName());
    WriteProperties(c, "", indent + 1, 0);
    c->GetChildren([&](TComponent* child) { WriteComponent(child, indent + 1); }, root_);
    Line(indent, "end");
  }

  // The root is written by its own name and anything the root owns by its bare name. Otherwise the
  // name is Owner.Name when both names are non-empty, else the bare name. An unnamed component
  // yields "" and the tkComponent case then writes nothing.
  std::string ReferenceName(TComponent* c) const {
    if (c == root_) return root_->Name();
    if (c->Owner() == root_) return c->Name();
    if (c->Owner() && !c->Owner()->Name().empty() && !c->Name().empty())
      return c->Owner()->Name() + "." + c->Name();
    return c->Name();
  }

  void WriteProperties(TPersistent* obj, const std::string& prefix, int indent, int depth) {
    // Sub-objects deeper than 16 levels are silently left out.
    if (depth > 16) return;  // a sub-object graph that loops back on itself
    for (const TPropInfo* pi : obj->ClassType().Properties()) {
      // Only when the properties are a component's own (no prefix), since the header already
      // carries the name.
      if (prefix.empty() && pi->Name == "Name" && dynamic_cast<TComponent*>(obj)) continue;
      const std::string name = prefix + pi->Name;
      // An ordinal is written only when it has a setter and differs from its declared default. A
      // property with no default is always written.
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
          // A value outside the name list is skipped rather than written as a number.
          if (ordinalStored(v) && pi->EnumNames && v >= 0 && v < static_cast<int64_t>(pi->EnumNames->size()))
            Line(indent, name + " = " + (*pi->EnumNames)[static_cast<size_t>(v)]);
          break;
        }
        case TTypeKind::tkSet: {
          const int64_t v = pi->GetOrd(*obj);
          if (!ordinalStored(v) || !pi->EnumNames) break;
          std::string text;
          // Bit i stands for EnumNames[i], up to 64 bits. For example, v = 5 with names A, B, C
          // gives "[A, C]". An empty set is still written as "[]" whenever it differs from the
          // default.
          for (size_t i = 0; i < pi->EnumNames->size() && i < 64; ++i)
            if (static_cast<uint64_t>(v) & (uint64_t{1} << i))
              text += (text.empty() ? "" : ", ") + (*pi->EnumNames)[i];
          Line(indent, name + " = [" + text + "]");
          break;
        }
        case TTypeKind::tkFloat: {
          // Floats have no default check: any finite value of a writable float is written, and NaN
          // or infinity is dropped.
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
          // A component reached through a class property is never nested here. It appears as a
          // child or through a tkComponent reference.
          if (!sub || dynamic_cast<TComponent*>(sub)) break;
          if (auto* collection = dynamic_cast<TCollection*>(sub))
            WriteCollection(*collection, name, indent, depth);
          else
            WriteProperties(sub, name + ".", indent, depth + 1);
          break;
        }
      }
    }
    // The declared extra values follow the published ones and take the same prefix, so those of a
    // sub-object come out dotted too.
    TWriteFiler filer;
    obj->DefineProperties(filer);
    for (const auto& [name, value] : filer.Values) WriteValue(prefix + name, value, indent);
  }

  void WriteCollection(TCollection& collection, const std::string& name, int indent, int depth) {
    // An empty collection writes nothing at all, not "<>".
    if (collection.Count() == 0) return;
    Line(indent, name + " = <");
    for (int i = 0; i < collection.Count(); ++i) {
      Line(indent + 1, "item");
      WriteProperties(collection.Items(i), "", indent + 2, depth + 1);
      Line(indent + 1, "end");
    }
    // Drops the '\n' after the last item's "end" so the bracket joins it: "  end>" rather than a
    // line of its own.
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
      // Each row holds 32 bytes as 64 hex digits, and the last row ends in '}'. With 40 bytes, the
      // first row carries bytes 0–31 and the second carries 8 bytes plus '}'.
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
      // One quoted string per line, with ')' appended to the last one.
      Line(indent, head + "(");
      for (size_t k = 0; k < list->Strings.size(); ++k)
        Line(indent + 1, QuoteString(list->Strings[k]) + (k + 1 == list->Strings.size() ? ")" : ""));
    }
  }

  TComponent* root_;
  std::string out_;
};

// Writes root and everything it lists as children, as object/end blocks.
std::string WriteComponentText(TComponent* root) { return TWriter(root).Write(); }
