// Puts the game's artwork into its stored main window: every picture item's
// Picture.Data from game/art/<name>.bmp, every sound item's Wave.WAVE from
// game/art/<name>.wav. The rest of the form is left as written. With --check, says
// whether the form holds the artwork as it is now instead of rewriting it. Either way
// a form that is not well formed is refused.
//
//   make_main_form [--check] <form file> <art folder>
#include <cstdio>
#include <fstream>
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
    const std::string embedded = Embed(form, args[1]);
    CheckFormTextSyntax(embedded);
    if (check) {
      if (embedded == form) return 0;
      std::fprintf(stderr, "%s does not hold the artwork of %s; run the target main_form\n",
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
