// One frame's UpdateInput on the headless host: the keyboard through DirectInput,
// through the key state, and with a joystick through DirectInput and through the
// multimedia calls. With SDL2, a virtual gamepad read through SDL as well.
#include <benchmark/benchmark.h>

#include <memory>

#include <vantir/framework/Forms.h>
#include <vantir/input/DXInput.h>
#include <vantir/platform/windows/WindowHost.h>
#include <vantir/platform/headless/HeadlessHost.h>
#ifdef VANTIR_BENCH_SDL
#include <SDL.h>

#include <vantir/platform/sdl/SdlJoysticks.h>
#endif

namespace {

// The order matters: UpdateInputPerFrame treats every setup from JoystickDirectInput onwards as a
// joystick setup, so a new keyboard setup must go before it.
enum TSetup { KeyboardDirectInput, KeyboardKeyState, JoystickDirectInput, JoystickMultimedia, SdlGamepad };

void UpdateInputPerFrame(benchmark::State& state) {
  const auto setup = static_cast<TSetup>(state.range(0));
  THeadlessHost host;
  SetHost(&host);
  {
    auto* form = new TForm(nullptr);
    form->Show();
    HostActivate(form->Handle());
    const bool joystick = setup >= JoystickDirectInput;
#ifdef VANTIR_BENCH_SDL
    std::unique_ptr<TSdlJoysticks> sdl;
    SDL_Joystick* pad = nullptr;
    if (setup == SdlGamepad) {
      sdl = std::make_unique<TSdlJoysticks>();
      // A virtual gamepad with 2 axes, 4 buttons and 1 hat, with axis 0 pushed to its negative
      // extreme.
      pad = SDL_JoystickOpen(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 1));
      SDL_JoystickSetVirtualAxis(pad, 0, -32768);
    }
#endif
    if (joystick && setup != SdlGamepad) {
      // Outside SDL, the host's own joystick gets axis 0 at its negative extreme.
      const int handle = host.Joysticks.Attach();
      host.Joysticks.MoveAxis(handle, 0, -32768);
    }
    auto* input = new TDXInput(form);
    // Both keyboard and joystick use DirectInput except in the key-state and multimedia setups.
    input->SetUseDirectInput(setup != KeyboardKeyState && setup != JoystickMultimedia);
    input->OpenDevices();
    input->Joystick()->SetEnabled(joystick);
    // Left is held down before timing starts, so every UpdateInput in the loop reads a pressed
    // key.
    HostKeyEvent(form->Handle(), VK_LEFT, 0x4B, true, true);
    for (auto _ : state) {
      input->UpdateInput();
      benchmark::DoNotOptimize(input->States);
    }
    // Checked after timing: a setup that never reported inLeft is shown as an error, not a time.
    if (!input->States.Contains(inLeft)) state.SkipWithError("no inLeft");
    delete form;
#ifdef VANTIR_BENCH_SDL
    if (pad) SDL_JoystickClose(pad);
#endif
  }
  // Releases the key held down above, once the form is gone.
  HostReleaseAllKeys();
  SetHost(nullptr);
}

BENCHMARK(UpdateInputPerFrame)
    ->ArgName("setup")
    ->Arg(KeyboardDirectInput)
    ->Arg(KeyboardKeyState)
    ->Arg(JoystickDirectInput)
    ->Arg(JoystickMultimedia)
#ifdef VANTIR_BENCH_SDL
    ->Arg(SdlGamepad)
#endif
    ;

}  // namespace
