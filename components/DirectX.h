#pragma once
// The base of the wrappers of platform DirectX objects (display, input, sound): the
// result code of the wrapper's last platform call, and a check that a derived
// wrapper may use to react to failures.
#include <vantir/framework/Persistent.h>
#include <vantir/framework/SysUtils.h>
#include <vantir/platform/base/WinTypes.h>

VANTIR_EXCEPTION(EDirectXError, Exception);

class TDirectX : public TPersistent {
  VANTIR_CLASS(TDirectX)
 public:
  HRESULT LastResult() const { return lastResult_; }
  // A non-zero code also goes through Check.
  void SetLastResult(HRESULT value);

 protected:
  // Called for every failed result; the base ignores it.
  virtual void Check() {}

 private:
  HRESULT lastResult_ = 0;
};
