// vantir-embed [--base CLASS] [--output FILE] [--header FILE] FORM NAME
//
// Writes a C++ source that registers the stored form FORM under NAME (the form's
// class, as CreateForm looks it up) before main runs, to standard output or FILE.
// The form is checked first against the library's classes, as reading it would
// check it when the program runs: a property a class does not have fails here,
// naming the form, the line and the property. The root's properties are checked
// against BASE (TForm unless given), the class the program's form class derives from.
//
// With --header, the form's components become fields: the header declares
// NAMEFields, derived from BASE, with a field for each component of a class of the
// library, named as its "object Name: Class" line; the source registers them. The
// program's form class derives from NAMEFields and declares only its handlers.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <vantir/framework/Application.h>
#include <vantir/framework/FormText.h>
#include <vantir/framework/Objects.h>
#include <vantir/framework/StoredForms.h>
#include <vantir/framework/SysUtils.h>

namespace {

struct TEmbedOptions {
  std::string Base = "TForm", Output, Header;
};

struct TFormField {
  std::string Name, Class;
};

// The units a form's components come from: the header includes them all.
const char* const kUnits[] = {
    "vantir/framework/Forms.h",   "vantir/framework/StdCtrls.h",  "vantir/framework/Menus.h",
    "vantir/framework/Dialogs.h", "vantir/framework/ClassBuilder.h", "vantir/components/DXClass.h",
    "vantir/components/DXForm.h", "vantir/components/DXTimer.h",  "vantir/bitmaps/DIB.h",
    "vantir/display/DXDraws.h",   "vantir/sprites/DXSprite.h",    "vantir/input/DXInput.h",
    "vantir/sound/DXSounds.h",    "vantir/sound/Wave.h"};

int Usage() {
  std::fprintf(stderr, "usage: vantir-embed [--base CLASS] [--output FILE] [--header FILE] FORM NAME\n");
  return 2;
}

bool IsIdentifier(const std::string& name) {
  return std::regex_match(name, std::regex("[A-Za-z_][A-Za-z0-9_]*"));
}

std::string Source(const std::string& form, const std::string& name, const std::string& text) {
  std::string out = "// Generated from " + form + "; do not edit.\n"
                    "#include <vantir/framework/Resources.h>\n\n"
                    "namespace {\n"
                    "const unsigned char kData[] = {\n";
  char byte[8];
  for (size_t i = 0; i < text.size(); ++i) {
    std::snprintf(byte, sizeof byte, "0x%02x,", static_cast<unsigned char>(text[i]));
    out += byte;
    if (i % 32 == 31) out += '\n';
  }
  return out + "0};\n[[maybe_unused]] const bool kRegistered = (RegisterResourceText(\"" + name +
         "\",\n    std::string_view(reinterpret_cast<const char*>(kData), " + std::to_string(text.size()) +
         ")), true);\n}  // namespace\n";
}

// The named components of the library's classes, at every depth, in the form's order.
void CollectFields(const form_text::TObjectNode& node, std::vector<TFormField>& fields) {
  for (const form_text::TObjectNode& child : node.Children) {
    const TClassInfo* cls = FindClassInfo(child.ClassName);
    if (!child.Name.empty() && cls && cls->CreateComponent) fields.push_back({child.Name, cls->Name});
    CollectFields(child, fields);
  }
}

std::string FieldsHeader(const std::string& form, const std::string& name, const std::string& base,
                         const std::vector<TFormField>& fields) {
  const std::string fieldsClass = name + "Fields";
  std::string out = "// Generated from " + form + " by vantir-embed; do not edit.\n// " + fieldsClass +
                    ": the components of the stored form, each in the field its line names;\n// " + name +
                    " derives from it and declares its handlers.\n#pragma once\n\n";
  for (const char* unit : kUnits) out += std::string("#include <") + unit + ">\n";
  out += "\nclass " + fieldsClass + " : public " + base + " {\n  VANTIR_CLASS(" + fieldsClass +
         ")\n\n public:\n  using " + base + "::" + base + ";\n";
  for (const TFormField& f : fields) out += "  " + f.Class + "* " + f.Name + " = nullptr;\n";
  return out + "};\n";
}

std::string FieldsRegistration(const std::string& header, const std::string& name, const std::string& base,
                               const std::vector<TFormField>& fields) {
  const std::string fieldsClass = name + "Fields";
  std::string out = "\n#include \"" + header + "\"\n\nVANTIR_DEFINE_CLASS(" + fieldsClass + ", " + base +
                    ", [](auto& c) {\n";
  for (const TFormField& f : fields)
    out += "  c.Field(\"" + f.Name + "\", &" + fieldsClass + "::" + f.Name + ");\n";
  return out + "})\n";
}

// Writes the file whole or not at all: a build that stops half-way leaves no half source.
bool WriteFile(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary);
    if (!(out << text)) return false;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// 0, or 1 after saying on stderr what is wrong.
int Embed(const std::string& form, const std::string& name, const TEmbedOptions& options) {
  for (const std::string& identifier : {name, options.Base})
    if (!IsIdentifier(identifier)) {
      std::fprintf(stderr, "vantir-embed: '%s' is no class name: letters, digits and _ only\n",
                   identifier.c_str());
      return 1;
    }
  std::ifstream in(form, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.is_open() || in.bad()) {
    std::fprintf(stderr, "vantir-embed: %s: no readable file\n", form.c_str());
    return 1;
  }
  std::string source = Source(form, name, text);
  try {
    CheckFormProperties(text, form, options.Base);
    if (!options.Header.empty()) {
      std::vector<TFormField> fields;
      CollectFields(form_text::ParseFormText(text, form_text::TFormError(form)), fields);
      if (!WriteFile(options.Header, FieldsHeader(form, name, options.Base, fields))) {
        std::fprintf(stderr, "vantir-embed: %s: cannot write\n", options.Header.c_str());
        return 1;
      }
      const std::string header = options.Header.substr(options.Header.find_last_of('/') + 1);
      source += FieldsRegistration(header, name, options.Base, fields);
    }
  } catch (const Exception& e) {
    std::fprintf(stderr, "vantir-embed: %s\n", e.Message.c_str());
    return 1;
  }
  if (options.Output.empty())
    return std::fwrite(source.data(), 1, source.size(), stdout) == source.size() ? 0 : 1;
  if (WriteFile(options.Output, source)) return 0;
  std::fprintf(stderr, "vantir-embed: %s: cannot write\n", options.Output.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  TEmbedOptions options;
  std::vector<std::string> operands;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    std::string* value = a == "--base"     ? &options.Base
                         : a == "--output" ? &options.Output
                         : a == "--header" ? &options.Header
                                           : nullptr;
    if (value && i + 1 < argc)
      *value = argv[++i];
    else if (a.rfind("--", 0) == 0)
      return Usage();
    else
      operands.push_back(a);
  }
  if (operands.size() != 2) return Usage();
  const int status = Embed(operands[0], operands[1], options);
  delete Application;  // the forms the check made go with it
  Application = nullptr;
  return status;
}
