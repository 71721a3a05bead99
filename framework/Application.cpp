// The application object: its hidden window, the message loop and idle processing,
// the main-window hooks, activation and the standard error message.
#include <vantir/framework/Application.h>

#include <algorithm>

#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/Consts.h>
#include <vantir/framework/Forms.h>
#include <vantir/platform/windows/Host.h>
#include <vantir/platform/windows/MMSystem.h>

namespace {

constexpr DWORD INFINITE_WAIT = 0xFFFFFFFF;

void ReportToApplication(TObject* Sender) { Application->HandleException(Sender); }

}  // namespace

VANTIR_DEFINE_CLASS(TApplication, TComponent, [](auto&) {})

TApplication::TApplication(TComponent* owner) : TComponent(owner) {
  // The window is made on first use: the platform may not be ready this early.
  ApplicationHandleException = &ReportToApplication;
}

TApplication::~TApplication() {
  DestroyComponents();
  if (handle_) DestroyWindow(handle_);
  if (ApplicationHandleException == &ReportToApplication) ApplicationHandleException = nullptr;
  // Deleted by hand as before, or by itself as the host goes: never twice. Its forms,
  // freed above, still reach it on their way.
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
  Handle();
  SetHostRetiring([this] {
    if (Application == this) delete this;
  });
}

HWND TApplication::Handle() {
  if (!handle_) {
    handle_ = CreateWindowExA(0, "TApplication", title_, WS_POPUP | WS_CAPTION | WS_SYSMENU |
                              WS_MINIMIZEBOX, 0, 0, 0, 0, nullptr, nullptr,
                              [this](HWND, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
                                TMessage m{msg, w, l, 0};
                                try {
                                  WndProc(m);
                                } catch (...) {
                                  HandleException(this);
                                }
                                return m.Result;
                              });
    if (!handle_) throw EOutOfResources(Format(SWindowCreateError, "TApplication"));
  }
  return handle_;
}

void TApplication::SetTitle(const std::string& value) {
  title_ = value;
  if (handle_) SetWindowTextA(handle_, value);
}

void TApplication::HookMainWindow(const void* Key, TWindowHook Hook) {
  for (auto& h : hooks_)
    if (h.first == Key) {
      h.second = std::move(Hook);
      return;
    }
  hooks_.emplace_back(Key, std::move(Hook));
}

void TApplication::UnhookMainWindow(const void* Key) {
  hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(),
                              [Key](const auto& h) { return h.first == Key; }),
               hooks_.end());
}

void TApplication::WndProc(TMessage& Message) {
  // A copy: a hook may unhook itself or another while it runs.
  const auto hooks = hooks_;
  for (const auto& h : hooks)
    if (h.second(Message)) return;
  switch (Message.Msg) {
    case WM_ACTIVATEAPP:
      // The flag first; the hooks hear of it afterwards, through the queue.
      active_ = Message.WParam != 0;
      PostMessageA(handle_, active_ ? CM_ACTIVATE : CM_DEACTIVATE, 0, 0);
      return;
    case CM_ACTIVATE:
      if (OnActivate) OnActivate(this);
      return;
    case CM_DEACTIVATE:
      if (OnDeactivate) OnDeactivate(this);
      return;
    case CM_RELEASE: {
      auto* form = reinterpret_cast<TForm*>(Message.LParam);
      if (HasForm(form)) delete form;
      return;
    }
    case WM_CLOSE:
      if (mainForm_) mainForm_->Close();
      return;
    case WM_SYSCOMMAND:
      if ((Message.WParam & 0xFFF0) == SC_MINIMIZE) {
        Minimize();
        return;
      }
      if ((Message.WParam & 0xFFF0) == SC_RESTORE) {
        Restore();
        return;
      }
      break;
  }
  Message.Result = DefWindowProcA(handle_, Message.Msg, Message.WParam, Message.LParam);
}

void TApplication::Run() {
  if (!mainForm_) return;
  if (mainForm_->WindowState() == wsMinimized) {
    mainForm_->Show();
    Minimize();
  } else {
    mainForm_->Show();
  }
  while (!terminated_) {
    try {
      HandleMessage();
    } catch (...) {
      HandleException(this);
    }
  }
}

void TApplication::Terminate() { PostQuitMessage(0); }

bool TApplication::ProcessMessage(MSG& msg) {
  if (!PeekMessageA(msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (msg.message == WM_QUIT) {
    terminated_ = true;
    return true;
  }
  TranslateMessage(msg);
  DispatchMessageA(msg);
  return true;
}

void TApplication::ProcessMessages() {
  MSG msg;
  while (ProcessMessage(msg)) {
  }
}

void TApplication::HandleMessage() {
  MSG msg;
  if (ProcessMessage(msg)) return;
  if (InMenuLoop())
    WaitMessageTimeout(INFINITE_WAIT);
  else
    Idle();
}

void TApplication::SetInMenuLoop(TForm* form, bool open) {
  std::erase(inMenuLoop_, form);
  if (open) inMenuLoop_.push_back(form);
}

void TApplication::IdleUntil(uint32_t tick) {
  hasIdleWake_ = true;
  idleWake_ = tick;
}

void TApplication::Idle() {
  bool done = true;
  hasIdleWake_ = false;
  const uint32_t calledAt = timeGetTime();
  try {
    // A copy: the handler may replace or clear the slot while it runs.
    TIdleEvent handler = OnIdle;
    if (handler) handler(this, done);
  } catch (...) {
    HandleException(this);
  }
  if (terminated_) return;
  if (done)
    WaitMessageTimeout(INFINITE_WAIT);
  else
    YieldAfterIdle(calledAt);
}

void TApplication::YieldAfterIdle(uint32_t calledAt) {
  if (hasIdleWake_) {
    // The handler's own call took it to a later tick, and its work is due: yielding
    // until yet another tick would only cost a wake-up (and make its next frame late).
    const uint32_t now = timeGetTime();
    if (now != calledAt && static_cast<int32_t>(idleWake_ - now) <= 0) return;
    // Wake a tick early: the host's timers may be late by a fraction of one.
    const auto ahead = static_cast<int32_t>(idleWake_ - now);
    if (ahead > 1) {
      WaitMessageTimeout(static_cast<DWORD>(ahead - 1));
      return;
    }
  }
  Host().YieldUntilNextTick();
}

void TApplication::Minimize() {
  for (TForm* f : forms_)
    if (f->HandleAllocated() && f->Visible() && !IsIconic(f->Handle())) {
      ShowWindow(f->Handle(), SW_MINIMIZE);
      minimized_.push_back(f);
    }
  if (OnMinimize) OnMinimize(this);
}

void TApplication::Restore() {
  std::vector<TForm*> forms;
  forms.swap(minimized_);
  for (TForm* f : forms)
    if (HasForm(f) && f->HandleAllocated()) ShowWindow(f->Handle(), SW_RESTORE);
  if (OnRestore) OnRestore(this);
}

void TApplication::HandleException(TObject* Sender) {
  std::exception_ptr current = std::current_exception();
  if (!current) return;
  auto report = [&](Exception& e) {
    if (OnException) {
      try {
        OnException(Sender, e);
        return;
      } catch (...) {
        // A failing handler must not take the loop down; fall back to the box.
      }
    }
    ShowException(e);
  };
  try {
    std::rethrow_exception(current);
  } catch (EAbort&) {
    // The silent exception.
  } catch (Exception& e) {
    report(e);
  } catch (std::exception& e) {
    Exception wrapped(e.what());
    report(wrapped);
  } catch (...) {
    Exception wrapped(SUnknownException);
    report(wrapped);
  }
}

void TApplication::ShowException(const Exception& E) {
  // A failure that comes back at once (in every frame, say) would show box after box
  // with no way out: the second in a row offers to end the program.
  const bool again = E.Message == lastError_;
  lastError_ = E.Message;
  if (!again) {
    MessageBox(E.Message, title_, MB_OK | MB_ICONERROR);
    return;
  }
  if (MessageBox(E.Message + "\n\n" + SErrorRepeatsEndProgram, title_, MB_YESNO | MB_ICONERROR) == IDYES)
    Terminate();
}

int TApplication::MessageBox(const std::string& Text, const std::string& Caption, UINT Flags) {
  HWND owner = nullptr;
  for (TForm* f : forms_)
    if (f->Active() && f->HandleAllocated()) owner = f->Handle();
  if (!owner && mainForm_ && mainForm_->HandleAllocated()) owner = mainForm_->Handle();
  return MessageBoxA(owner, Text, Caption, Flags);
}

bool TApplication::HasForm(const TForm* form) const {
  return std::find(forms_.begin(), forms_.end(), form) != forms_.end();
}

void TApplication::RemoveForm(TForm* form) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
  minimized_.erase(std::remove(minimized_.begin(), minimized_.end(), form), minimized_.end());
  std::erase(inMenuLoop_, form);
  if (mainForm_ == form) mainForm_ = nullptr;
}

TApplication* Application = new TApplication(nullptr);
