// Puts the game's artwork into its stored main window: every picture item's
// Picture.Data from game/art/<name>.bmp, every sound item's Wave.WAVE from
// game/art/<name>.wav. It also extends the stored menu with the items added since
// (the language submenu under 設定), leaving the items there as they are. The rest
// of the form is left as written. With --check, says
// whether the form holds the artwork as it is now instead of rewriting it. Either way
// a form that is not well formed is refused.
//
//   make_main_form [--check] <form file> <art folder>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <vantir/bitmaps/DIB.h>
#include <vantir/framework/Graphics.h>
#include <vantir/framework/StoredForms.h>
#include <vantir/framework/Streams.h>

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A picture's stored form: the graphic's class name, then the bitmap's own data.
std::string PictureData(const std::string& bmpFile) {
  TDIB dib;
  dib.LoadFromFile(bmpFile);
  TPicture picture;
  picture.SetGraphic(&dib);
  TMemoryStream s;
  picture.WriteData(s);
  const auto& bytes = s.Bytes();
  return std::string(bytes.begin(), bytes.end());
}

// Binary data as a stored form writes it: 32 bytes a line, in braces.
std::string HexBlock(const std::string& data, const std::string& indent) {
  static const char* digits = "0123456789ABCDEF";
  std::string out = "{";
  for (size_t i = 0; i < data.size(); ++i) {
    if (i % 32 == 0) out += "\n" + indent;
    const auto b = static_cast<unsigned char>(data[i]);
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out + "}";
}

std::string Embed(const std::string& form, const std::string& art) {
  static const std::regex name(R"(^\s*Name = '([^']*)'\s*$)");
  static const std::regex data(R"(^(\s*)(Picture\.Data|Wave\.WAVE) = \{.*$)");
  std::istringstream in(form);
  std::string out, line, item;
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_match(line, m, name)) item = m[1];
    if (!std::regex_match(line, m, data)) {
      out += line + "\n";
      continue;
    }
    const std::string lead = m[1], kind = m[2];  // m points into line, which moves on
    // Skip the old data up to its closing brace.
    std::string old = line + "\n";
    while (line.find('}') == std::string::npos && std::getline(in, line)) old += line + "\n";
    const std::string source = art + "/" + item + (kind == "Picture.Data" ? ".bmp" : ".wav");
    if (!std::ifstream(source)) {
      std::fprintf(stderr, "make_main_form: no %s; %s of '%s' left as it is\n", source.c_str(),
                   kind.c_str(), item.c_str());
      out += old;
      continue;
    }
    const std::string bytes = kind == "Picture.Data" ? PictureData(source) : ReadFile(source);
    out += lead + kind + " = " + HexBlock(bytes, lead + "  ") + "\n";
  }
  return out;
}

// Items added to the stored menu, each after the last item of the menu that holds it.
struct TMenuExtension {
  const char* Holder;  // the line that opens the holding menu item
  const char* Name;    // the added item's name: present means added already
  const char* Text;
};

const TMenuExtension kMenuExtensions[] = {
    {"    object N4: TMenuItem", "N14",
     "      object N14: TMenuItem\n"
     "        Caption = 'Language / 言語'\n"
     "        object N15: TMenuItem\n"
     "          Caption = '日本語'\n"
     "          OnClick = N15Click\n"
     "        end\n"
     "        object N16: TMenuItem\n"
     "          Caption = 'English'\n"
     "          OnClick = N16Click\n"
     "        end\n"
     "      end\n"},
};

std::string ExtendMenu(std::string form) {
  for (const TMenuExtension& e : kMenuExtensions) {
    if (form.find(std::string("object ") + e.Name + ": ") != std::string::npos) continue;
    const std::string holder = std::string(e.Holder) + "\n";
    const size_t open = form.find(holder);
    if (open == std::string::npos) throw std::runtime_error(std::string("no menu '") + e.Holder + "' to extend");
    // The holder's own end is the first line after it at its indentation.
    const std::string indent = holder.substr(0, holder.find_first_not_of(' '));
    const size_t close = form.find("\n" + indent + "end\n", open);
    if (close == std::string::npos) throw std::runtime_error(std::string("menu '") + e.Holder + "' does not end");
    form.insert(close + 1, e.Text);
  }
  return form;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool check = !args.empty() && args[0] == "--check";
  if (check) args.erase(args.begin());
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: make_main_form [--check] <form file> <art folder>\n");
    return 2;
  }
  try {
    const std::string form = ReadFile(args[0]);
    const std::string embedded = ExtendMenu(Embed(form, args[1]));
    CheckFormTextSyntax(embedded);
    if (check) {
      if (embedded == form) return 0;
      std::fprintf(stderr, "%s does not hold the artwork of %s or the menu's items; run the target main_form\n",
                   args[0].c_str(), args[1].c_str());
      return 1;
    }
    std::ofstream(args[0], std::ios::binary) << embedded;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_main_form: %s\n", e.what());
    return 1;
  }
  return 0;
}
