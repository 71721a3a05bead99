#include "components/DirectX.h"

#include "framework/ClassBuilder.h"

VANTIR_DEFINE_CLASS(TDirectX, TPersistent, [](auto&) {})

void TDirectX::SetLastResult(HRESULT value) {
  lastResult_ = value;
  if (value != 0) Check();
}
