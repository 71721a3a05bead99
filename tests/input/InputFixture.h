#pragma once
// A shown, active form on the headless host with an input component made by code;
// keys and joysticks are scripted through the host.
#include <gtest/gtest.h>

#include <vantir/components/LibraryLoading.h>
#include <vantir/framework/Forms.h>
#include <vantir/input/DXInput.h>
#include <vantir/platform/windows/WindowHost.h>
#include <vantir/platform/headless/HeadlessHost.h>

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHost(&host);
    form = new TForm(nullptr);
    form->Show();
    host.Activate(form->Handle());
    Pump();
    ASSERT_EQ(GetForegroundWindow(), form->Handle());
    input = new TDXInput(form);
  }
  void TearDown() override {
    delete form;
    HostReleaseAllKeys();
    Pump();
    SetHost(nullptr);
    EXPECT_EQ(SharedDirectInputHolders(), 0);
  }
  void Pump() {
    MSG m;
    while (PeekMessageA(m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(m);
  }
  void Down(BYTE vk, BYTE scan = 0) {
    host.KeyDown(form->Handle(), vk, scan);
    Pump();
  }
  void Up(BYTE vk, BYTE scan = 0) {
    host.KeyUp(form->Handle(), vk, scan);
    Pump();
  }
  TInputStates Update() {
    input->UpdateInput();
    return input->States;
  }
  // Another program's window takes the foreground.
  void LoseForeground() {
    host.Activate(nullptr);
    Pump();
  }

  THeadlessHost host;
  TForm* form = nullptr;
  TDXInput* input = nullptr;
};

// A DirectInput that makes no device at all, put in place of "DInput.dll".
class TDirectInputWithoutDevices final : public IDirectInputA {
 public:
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (!left) delete this;
    return left;
  }
  HRESULT CreateDevice(REFGUID, IDirectInputDeviceA** device, IUnknown*) override {
    *device = nullptr;
    return DIERR_DEVICENOTREG;
  }
  HRESULT EnumDevices(DWORD, LPDIENUMDEVICESCALLBACKA, void*, DWORD) override { return DI_OK; }
  HRESULT GetDeviceStatus(REFGUID) override { return DIERR_DEVICENOTREG; }

  static HRESULT Create(HINSTANCE__*, DWORD, IDirectInputA** out, IUnknown*) {
    *out = new TDirectInputWithoutDevices;
    return DI_OK;
  }
  // The shared object must be free when swapping the module.
  static void Install() {
    ReleaseLoadedLibraries();
    RegisterModule("DInput.dll", {{"DirectInputCreateA", ToFarProc(&Create)}});
  }
  static void Uninstall() {
    ReleaseLoadedLibraries();
    RegisterDirectInputModule();
  }

 private:
  ~TDirectInputWithoutDevices() = default;
  ULONG refs_ = 1;
};
