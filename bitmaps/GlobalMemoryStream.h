#pragma once
// A read-write stream over a global memory block that someone else owns (a
// clipboard block): locked while the stream lives, never freed by it.
#include <vantir/framework/Streams.h>
#include <vantir/platform/base/WinBase.h>

class TGlobalMemoryStream : public TCustomMemoryStream {
  VANTIR_CLASS(TGlobalMemoryStream)
 public:
  explicit TGlobalMemoryStream(HGLOBAL handle);
  ~TGlobalMemoryStream() override;
  TGlobalMemoryStream(const TGlobalMemoryStream&) = delete;
  TGlobalMemoryStream& operator=(const TGlobalMemoryStream&) = delete;

  // In place, never past the end of the block.
  int64_t Write(const void* buffer, int64_t count) override;

 private:
  HGLOBAL handle_;
};
