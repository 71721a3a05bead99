#pragma once
// Menus: items with captions, plain-key shortcuts, tags and click handlers, nested
// into submenus, built into the platform menu of the form they belong to.
#include <string>
#include <vector>

#include <vantir/framework/Canvas.h>
#include <vantir/framework/Component.h>
#include <vantir/framework/Controls.h>
#include <vantir/framework/SysUtils.h>

// The virtual key in the low byte, modifiers in the high bits.
using TShortCut = uint16_t;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

TShortCut ShortCut(WORD Key, TShiftState Shift);
// "F1", "Esc", "3", "Ctrl+A"; empty for none.
std::string ShortCutToText(TShortCut ShortCut);

VANTIR_EXCEPTION(EMenuError, Exception);

class TMenu;

class TMenuItem : public TComponent {
  VANTIR_CLASS(TMenuItem)
 public:
  explicit TMenuItem(TComponent* owner);
  ~TMenuItem() override;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& value);
  TShortCut ShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut value);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool Checked() const { return checked_; }
  void SetChecked(bool value);
  bool Visible() const { return visible_; }
  void SetVisible(bool value);

  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int index) const;
  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  void Remove(TMenuItem* item);
  int IndexOf(const TMenuItem* item) const;
  TMenuItem* Parent() const { return parent_; }
  // The number the platform menu reports in WM_COMMAND when the item is chosen.
  UINT Command() const { return command_; }

  // Fires OnClick when the item is enabled.
  virtual void Click();
  TNotifyEvent OnClick;

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* parent) override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;

 private:
  friend class TMenu;
  void Changed();
  TMenu* Menu() const;

  std::string caption_;
  TShortCut shortCut_ = 0;
  bool enabled_ = true;
  bool checked_ = false;
  bool visible_ = true;
  std::vector<TMenuItem*> items_;
  TMenuItem* parent_ = nullptr;
  TMenu* menu_ = nullptr;  // set on the root item only
  UINT command_;
};

class TMenu : public TComponent {
  VANTIR_CLASS(TMenu)
 public:
  explicit TMenu(TComponent* owner);
  ~TMenu() override;

  // The root; its items are the menu's top level.
  TMenuItem* Items() const { return items_; }
  // The platform menu, built on first request and rebuilt after every change.
  HMENU Handle();
  TMenuItem* FindItem(UINT command) const;
  // Fires the enabled item with this shortcut; false when there is none.
  bool IsShortCut(WORD Key, TShiftState Shift);
  // Dispatches a WM_COMMAND of the platform menu; false when not ours.
  bool DispatchCommand(UINT command);

  void GetChildren(const TGetChildProc& proc, TComponent* root) override;

 protected:
  friend class TMenuItem;
  virtual void MenuChanged();
  void Loaded() override;
  void DestroyHandle();

  HMENU handle_ = nullptr;
  TMenuItem* items_;
};

// The menu bar of a form.
class TMainMenu : public TMenu {
  VANTIR_CLASS(TMainMenu)
 public:
  explicit TMainMenu(TComponent* owner) : TMenu(owner) {}
  ~TMainMenu() override;
  // The window showing this menu as its menu bar; the form sets it.
  void SetWindowHandle(HWND hwnd);
  HWND WindowHandle() const { return window_; }

 protected:
  void MenuChanged() override;

 private:
  HWND window_ = nullptr;
};
