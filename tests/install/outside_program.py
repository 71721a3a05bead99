"""A program written outside the tree against an installed Vantir, as a programmer
would write one: <vantir/...> includes beside a folder input/ of its own, no C++
standard of its own, components asked for by name, a shared library linking the
bitmaps, and the same program built once more with pkg-config and vantir-embed.

    check(prefix, work, run)   prefix: where Vantir is installed ("/usr" for the package)
"""
import os
import struct
import subprocess

MAIN = r"""// A game's start: its own input/Keyboard.h never hides the library's.
#include <cstdio>

#include <vantir/components/DXTimer.h>
#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/Forms.h>
#include <vantir/input/DXInput.h>
#include <vantir/platform/headless/HeadlessHost.h>

#include "input/Keyboard.h"

class TOutsideForm : public TForm {
  VANTIR_CLASS(TOutsideForm)
 public:
  using TForm::TForm;
  TDXTimer* DXTimer = nullptr;
};
VANTIR_DEFINE_CLASS(TOutsideForm, TForm, [](auto& c) { c.Field("DXTimer", &TOutsideForm::DXTimer); })

int main() {
  THeadlessHost host;
  SetHost(&host);
  Application->Initialize();
  int status = 0;
  try {
    TOutsideForm* form = nullptr;
    Application->CreateForm(form);
    std::printf("%s %d %d\n", form->Caption().c_str(), form->DXTimer->Interval(), GameKeys());
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.Message.c_str());
    status = 1;
  }
  delete Application;
  Application = nullptr;
  SetHost(nullptr);
  return status;
}
"""

FORM = """object OutsideForm: TOutsideForm
  Caption = 'outside'
  object DXTimer: TDXTimer
    Interval = 25
  end
end
"""

KEYBOARD = "#pragma once\ninline int GameKeys() { return 3; }\n"

PICTURE = r"""#include <vantir/bitmaps/DIB.h>
#include <vantir/framework/SysUtils.h>

// The width of a .bmp file's picture, -1 when it cannot be read.
int PictureWidth(const char* file) {
  try {
    TDIB dib;
    dib.LoadFromFile(file);
    return dib.Width();
  } catch (const Exception&) {
    return -1;
  }
}
"""

MEASURE = r"""#include <cstdio>
int PictureWidth(const char* file);
int main(int, char** argv) { std::printf("%d\n", PictureWidth(argv[1])); }
"""

CMAKELISTS = """cmake_minimum_required(VERSION 3.25)
project(Outside LANGUAGES CXX)
find_package(Vantir REQUIRED COMPONENTS bitmaps components input platform)
add_library(picture SHARED picture.cpp)
target_link_libraries(picture PRIVATE Vantir::bitmaps)
add_executable(measure measure.cpp)
target_link_libraries(measure PRIVATE picture)
add_executable(outside main.cpp)
target_include_directories(outside PRIVATE src)
target_link_libraries(outside PRIVATE Vantir::components Vantir::input Vantir::platform)
vantir_embed_resources(outside TOutsideForm outside.form)
"""

UNKNOWN_COMPONENT = """cmake_minimum_required(VERSION 3.25)
project(Unknown LANGUAGES CXX)
find_package(Vantir REQUIRED COMPONENTS sprites spirtes)
"""


def write(folder, name, text):
    path = os.path.join(folder, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    return path


def small_bitmap(path, width):
    row = (width * 3 + 3) & ~3
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 14 + 12 + row, 0, 0, 26))
        f.write(struct.pack("<IHHHH", 12, width, 1, 1, 24) + bytes(row))


# What a program built on the library may need at run time besides the library itself.
SYSTEM_LIBRARIES = ("libc.so", "libm.so", "libstdc++.so", "libgcc_s.so", "ld-linux")


def needed(program):
    """The shared libraries a program names (its NEEDED entries)."""
    out = subprocess.run(["readelf", "-d", program], check=True, text=True, capture_output=True).stdout
    return [line.split("[", 1)[1].rstrip("]") for line in out.splitlines() if "(NEEDED)" in line]


def check_links_only_library(program, also=()):
    """Built from the installed files, a program links the shared library and nothing
    else of ours or of the toolkits beneath it (besides the libraries `also` names)."""
    libraries = needed(program)
    assert "libvantir.so.1" in libraries, libraries
    others = [n for n in libraries
              if n != "libvantir.so.1" and not n.startswith(SYSTEM_LIBRARIES + tuple(also))]
    assert not others, f"{program} links {others}"


def check(prefix, work, run):
    source = os.path.join(work, "outside")
    for name, text in (("main.cpp", MAIN), ("outside.form", FORM), ("src/input/Keyboard.h", KEYBOARD),
                       ("picture.cpp", PICTURE), ("measure.cpp", MEASURE), ("CMakeLists.txt", CMAKELISTS)):
        write(source, name, text)
    bitmap = os.path.join(work, "seven.bmp")
    small_bitmap(bitmap, 7)

    # CMake, with components and a shared library.
    build = os.path.join(work, "outside-build")
    run("cmake", "-S", source, "-B", build, "-G", "Ninja", f"-DCMAKE_PREFIX_PATH={prefix}", capture=True)
    run("cmake", "--build", build)
    out = run(os.path.join(build, "outside"), capture=True).stdout
    assert out == "outside 25 3\n", out
    out = run(os.path.join(build, "measure"), bitmap, capture=True).stdout
    assert out == "7\n", out
    check_links_only_library(os.path.join(build, "outside"))

    # An unknown component fails, saying which and naming the others.
    unknown = write(os.path.join(work, "unknown"), "CMakeLists.txt", UNKNOWN_COMPONENT)
    result = subprocess.run(["cmake", "-S", os.path.dirname(unknown), "-B", os.path.join(work, "unknown-build"),
                             f"-DCMAKE_PREFIX_PATH={prefix}"], text=True, capture_output=True)
    assert result.returncode != 0, "an unknown component was found"
    message = " ".join((result.stdout + result.stderr).split())
    assert "no component spirtes" in message and "sprites" in message, message

    # pkg-config: plain paths, the form through vantir-embed; without it the program
    # says which form is missing.
    env = dict(os.environ)
    pc_dirs = [os.path.join(root, d) for root, dirs, _ in os.walk(prefix) for d in dirs if d == "pkgconfig"]
    if prefix != "/usr":
        env["PKG_CONFIG_PATH"] = ":".join(pc_dirs)
        env["LD_LIBRARY_PATH"] = ":".join(os.path.dirname(d) for d in pc_dirs)
    flags = run("pkg-config", "--cflags", "--libs", "vantir", env=env, capture=True).stdout.split()
    assert not any("/../" in f or f.endswith("/..") for f in flags), flags
    embed = run("pkg-config", "--variable=vantir_embed", "vantir", env=env, capture=True).stdout.strip()
    assert os.path.normpath(embed) == embed and os.access(embed, os.X_OK), embed
    form_cpp = os.path.join(work, "form.cpp")
    with open(form_cpp, "w") as f:
        subprocess.run([embed, os.path.join(source, "outside.form"), "TOutsideForm"], check=True, stdout=f)
    plain = os.path.join(work, "outside-plain")
    common = ["-std=c++20", "-I", os.path.join(source, "src"), os.path.join(source, "main.cpp")]
    # The headers need nothing but the library's own folder.
    run("g++", *common, form_cpp, "-o", plain, *flags, env=env)
    out = run(plain, capture=True, env=env).stdout
    assert out == "outside 25 3\n", out
    check_links_only_library(plain)
    run("g++", *common, "-o", plain + "-unembedded", *flags, env=env)
    result = subprocess.run([plain + "-unembedded"], text=True, capture_output=True, env=env)
    assert result.returncode == 1 and "TOutsideForm" in result.stderr, (result.returncode, result.stderr)


# The same programmer's windowed program, for the page: its own folders, the desktop
# host by name, a stored form with a display, a timer and sound; a bar moves across
# the window and Space sounds a tone.
PAGE_MAIN = r"""#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include <vantir/platform/qt/QtHost.h>

#include "input/Keyboard.h"
#include "outside_form.h"  // TOutsideFormFields: DXDraw, DXTimer, DXSound, DXWaveList

class TOutsideForm : public TOutsideFormFields {
  VANTIR_CLASS(TOutsideForm)
 public:
  using TOutsideFormFields::TOutsideFormFields;
  void FormCreate(TObject*) {
    TWave wave;
    const uint16_t format[9] = {1, 1, 22050, 0, 44100, 0, 2, 16, 0};
    wave.ResizeFormat(sizeof format);
    std::memcpy(wave.FormatRecord(), format, sizeof format);
    wave.ResizeSamples(22050 * 2 / 4);
    for (int i = 0; i < 22050 / 4; ++i) {
      const auto s = static_cast<int16_t>(12000 * std::sin(i * 0.1));
      std::memcpy(wave.SampleBytes() + 2 * i, &s, 2);
    }
    Tone = static_cast<TWaveCollectionItem*>(DXWaveList->Items()->Add());
    Tone->SetWave(&wave);
    Tone->ReloadItem();
  }
  void FormKeyDown(TObject*, WORD& Key, TShiftState) {
    if (Key == VK_SPACE) Tone->StartPlayback(false);
  }
  void DXTimerTimer(TObject*, int32_t) {
    if (!DXDraw->IsDrawable()) return;
    TDirectDrawSurface* back = DXDraw->BackSurface();
    back->ClearSurface(0);
    TDirectDrawSurfaceCanvas* canvas = back->AcquireCanvas();
    canvas->Brush()->SetColor(clWhite);
    canvas->FillRect(RECT{Frame % 160, 20, Frame % 160 + GameKeys() * 8, 60});
    canvas->ReleaseCanvas();
    ++Frame;
    DXDraw->Present();
  }
  TWaveCollectionItem* Tone = nullptr;
  int Frame = 0;
};
VANTIR_DEFINE_CLASS(TOutsideForm, TOutsideFormFields, [](auto& c) {
  c.Method("FormCreate", &TOutsideForm::FormCreate);
  c.Method("FormKeyDown", &TOutsideForm::FormKeyDown);
  c.Method("DXTimerTimer", &TOutsideForm::DXTimerTimer);
})

int main(int argc, char** argv) {
  auto host = std::make_unique<TQtHost>(argc, argv);
  SetHost(host.get());
  Application->Initialize();
  TOutsideForm* form = nullptr;
  Application->CreateForm(form);
  Application->Run();
  return 0;
}
"""

PAGE_FORM = """object OutsideForm: TOutsideForm
  Caption = 'outside'
  ClientHeight = 80
  ClientWidth = 160
  KeyPreview = True
  OnCreate = FormCreate
  OnKeyDown = FormKeyDown
  object DXDraw: TDXDraw
    Width = 160
    Height = 80
    AutoInitialize = True
    Align = alClient
  end
  object DXTimer: TDXTimer
    ActiveOnly = False
    Enabled = True
    Interval = 16
    OnTimer = DXTimerTimer
  end
  object DXSound: TDXSound
    AutoInitialize = True
  end
  object DXWaveList: TDXWaveList
    DXSound = DXSound
  end
end
"""

PAGE_CMAKELISTS = """cmake_minimum_required(VERSION 3.25)
project(Outside LANGUAGES CXX)
find_package(Vantir REQUIRED COMPONENTS components display input platform_qt sound)
add_executable(outside main.cpp)
target_include_directories(outside PRIVATE src)
target_link_libraries(outside PRIVATE Vantir::display Vantir::sound Vantir::platform_qt)
vantir_embed_form(outside TOutsideForm outside.form BASE TDXForm)
"""


def write_windowed(folder):
    """Writes the windowed program's source into folder (built for the page)."""
    for name, text in (("main.cpp", PAGE_MAIN), ("outside.form", PAGE_FORM), ("src/input/Keyboard.h", KEYBOARD),
                       ("CMakeLists.txt", PAGE_CMAKELISTS)):
        write(folder, name, text)
