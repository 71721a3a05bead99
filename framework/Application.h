#pragma once
// The application object: its hidden window, the message loop and idle processing,
// the main-window hooks, activation and the standard error message.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <vantir/framework/Canvas.h>  // TNotifyEvent
#include <vantir/framework/Component.h>
#include <vantir/framework/Messages.h>
#include <vantir/framework/SysUtils.h>
#include <vantir/platform/windows/WinUser.h>

class TForm;

using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;
using TExceptionEvent = std::function<void(TObject* Sender, Exception& E)>;
// Sees a message of the application's window before the application does; true
// keeps it from going further.
using TWindowHook = std::function<bool(TMessage& Message)>;

// The application: its forms, the message loop (Run), idle processing and error reports.
class TApplication : public TComponent {
  VANTIR_CLASS(TApplication)
 public:
  explicit TApplication(TComponent* owner);
  ~TApplication() override;

  // Makes the application's window. From then on the application frees itself (its
  // forms and components) as the installed host goes: a program need not delete it.
  void Initialize();
  // The application's own window: hidden, the target of its activation notices.
  HWND Handle();
  bool HandleAllocated() const { return handle_ != nullptr; }

  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& value);
  std::string HelpFile;

  // Makes a form owned by the application; the first one made is the main form.
  template <typename T>
  void CreateForm(T*& Reference) {
    Handle();  // activation notices need the window from the start
    T* form = new T(this);
    Reference = form;
    try {
      form->AfterConstruction();
    } catch (...) {
      Reference = nullptr;
      delete form;
      throw;
    }
    if (!mainForm_) {
      form->HandleNeeded();
      mainForm_ = form;
    }
  }
  TForm* MainForm() const { return mainForm_; }

  // Shows the main form and handles messages until the application terminates.
  void Run();
  // Ends the message loop once the queue reaches the quit message.
  void Terminate();
  bool Terminated() const { return terminated_; }
  // Handles every message now queued, without idle processing.
  void ProcessMessages();
  // Handles one message, or when there is none runs the idle handler and then waits:
  // for the next message when Done stays true, until the next tick when not. While a
  // form's menu is open the menu's loop runs instead: messages are handled, and the
  // idle handler waits until the menu closes (a game stands still under it).
  void HandleMessage();
  bool InMenuLoop() const { return !inMenuLoop_.empty(); }

  // One replaceable idle handler; the loop sets Done true before each call.
  TIdleEvent OnIdle;
  // A handler that leaves Done false may add when it next has work to do (a tick of
  // timeGetTime): until shortly before then the loop waits for messages instead of
  // waking every millisecond. Nothing observable happens earlier, and any message
  // still ends the wait at once. A handler whose own call ran past that tick (a frame
  // that waited for the vertical blank) is called again without a wait. Forgotten
  // after every idle call.
  void IdleUntil(uint32_t tick);
  TExceptionEvent OnException;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnMinimize;
  TNotifyEvent OnRestore;

  // Hooks are kept by key, one per key, and see messages in the order hooked.
  void HookMainWindow(const void* Key, TWindowHook Hook);
  void UnhookMainWindow(const void* Key);

  // True while one of the application's windows is in the foreground.
  bool Active() const { return active_; }
  void Minimize();
  void Restore();

  // Reports the exception being handled (call from a catch block): OnException when
  // assigned, else the standard error message. The program keeps running.
  void HandleException(TObject* Sender);
  // The standard error message. The same message twice in a row asks whether to end
  // the program (Terminate) instead.
  void ShowException(const Exception& E);
  int MessageBox(const std::string& Text, const std::string& Caption, UINT Flags);

  int FormCount() const { return static_cast<int>(forms_.size()); }
  TForm* Forms(int index) const { return forms_.at(static_cast<size_t>(index)); }
  bool HasForm(const TForm* form) const;

 private:
  friend class TForm;
  void WndProc(TMessage& Message);
  bool ProcessMessage(MSG& msg);
  void Idle();
  void YieldAfterIdle(uint32_t calledAt);
  void AddForm(TForm* form) { forms_.push_back(form); }
  void RemoveForm(TForm* form);
  void SetInMenuLoop(TForm* form, bool open);

  HWND handle_ = nullptr;
  std::string title_;
  std::string lastError_;  // the message ShowException showed last
  TForm* mainForm_ = nullptr;
  bool terminated_ = false;
  bool active_ = false;
  bool hasIdleWake_ = false;
  uint32_t idleWake_ = 0;
  std::vector<std::pair<const void*, TWindowHook>> hooks_;
  std::vector<TForm*> forms_;
  std::vector<TForm*> minimized_;
  std::vector<TForm*> inMenuLoop_;  // forms with a menu open
};

extern TApplication* Application;
