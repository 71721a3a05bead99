#pragma once
// The standard controls, on the platform's "STATIC", "EDIT" and "BUTTON" windows so
// that the desktop shows them as its own widgets.
#include <memory>
#include <string>

#include <vantir/framework/Controls.h>
#include <vantir/framework/Forms.h>
#include <vantir/framework/Strings.h>

// A control on one of the platform's standard windows: it answers the colour
// question with its own font colour and Color.
class TStdControl : public TWinControl {
  VANTIR_CLASS(TStdControl)
 public:
  explicit TStdControl(TComponent* owner);
  ~TStdControl() override;

 protected:
  void WndProc(TMessage& Message) override;
  void ColorChanged() override;
  void FontChanged() override;

 private:
  TBrush brush_;
};

class TLabel : public TStdControl {
  VANTIR_CLASS(TLabel)
 public:
  explicit TLabel(TComponent* owner);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void TextChanged() override;
  void FontChanged() override;

 private:
  void AdjustSize();
  bool autoSize_ = true;
};

class TEdit : public TStdControl {
  VANTIR_CLASS(TEdit)
 public:
  explicit TEdit(TComponent* owner);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  // The longest text the user may enter, in bytes of its code page 932 form, whole
  // characters only; 0 for any length.
  int32_t MaxLength() const { return maxLength_; }
  void SetMaxLength(int32_t value);
  // Characters code page 932 lacks show as the '?' they become there.
  bool OEMConvert() const { return oemConvert_; }
  void SetOEMConvert(bool value);
  void SelectAll();
  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CommandNotify(WORD Code) override;
  void HandleCreated() override;

 private:
  bool readOnly_ = false;
  bool oemConvert_ = false;
  int32_t maxLength_ = 0;
};

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TMemo : public TStdControl {
  VANTIR_CLASS(TMemo)
 public:
  explicit TMemo(TComponent* owner);
  ~TMemo() override;

  // The lines of the text; changing them changes the window's text.
  TStrings* Lines() const { return lines_.get(); }
  void SetLines(TStrings* value) { lines_->Assign(value); }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool value);
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle value);
  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CommandNotify(WORD Code) override;
  bool DialogKey(WORD Key) override;

 private:
  std::unique_ptr<TStrings> lines_;
  bool readOnly_ = false;
  bool wordWrap_ = true;
  TScrollStyle scrollBars_ = ssNone;
};

class TButton : public TStdControl {
  VANTIR_CLASS(TButton)
 public:
  explicit TButton(TComponent* owner);
  void Click() override;

  // Set on the form when the button is clicked; a modal form then closes.
  TModalResult ModalResult = mrNone;
  // Enter in the form clicks the default button, Esc the cancel button.
  bool Default = false;
  bool Cancel = false;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CommandNotify(WORD Code) override;
  bool DialogKey(WORD Key) override;
};

VANTIR_ENUM_NAMES(TScrollStyle, "ssNone", "ssHorizontal", "ssVertical", "ssBoth")
