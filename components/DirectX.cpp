/*
 * Stores each platform result code and sends every non-zero one through Check.
 */
#include <vantir/components/DirectX.h>

#include <vantir/framework/ClassBuilder.h>

VANTIR_DEFINE_CLASS(TDirectX, TPersistent, [](auto&) {})

void TDirectX::SetLastResult(HRESULT value) {
  lastResult_ = value;
  if (value != 0) Check();
}
