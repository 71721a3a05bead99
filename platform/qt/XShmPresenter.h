#pragma once
// Window pixels the X server reads where they are: a window's client pixels live in
// memory shared with the server (MIT-SHM, the memory passed by file descriptor), and
// showing a changed part of them is one request, with no copy on our side. The desktop
// host uses it for child windows that show pixels, the display's control among them.
#include <cstdint>
#include <memory>

#include <vantir/platform/pixels/Pixels.h>

class TXShmPresenter {
 public:
  // nullptr unless the application runs on an X server that takes shared memory by
  // file descriptor (MIT-SHM 1.2) and stores pixels least significant byte first.
  static std::unique_ptr<TXShmPresenter> Open();
  ~TXShmPresenter();
  TXShmPresenter(const TXShmPresenter&) = delete;
  TXShmPresenter& operator=(const TXShmPresenter&) = delete;

  // Zeroed memory the server can read; nullptr when none can be had (take the heap's).
  // It may outlive the presenter: then it is only unmapped.
  std::unique_ptr<TPixelMemory> Allocate(size_t bytes);
  // The view's pixels lie in memory from Allocate.
  bool Shares(const TPixelView& view) const;
  // Shows rect of view on the X window at the same place. False (and nothing sent)
  // when the view's pixels are not in memory from Allocate, or the window does not
  // take them as they are (a 24-bit true-colour window: 32 bits, 8-8-8).
  bool Put(uint32_t window, const TPixelView& view, const RECT& rect);
  // The window is gone (its id may come back for another).
  void Forget(uint32_t window);
  // After a batch of puts: sends them with what shows that the server has read them:
  // a fill of a pixel in shared memory the server writes itself (a 1 x 1 pixmap
  // there), or, where the server does not keep a shared pixmap's pixels in that
  // memory, a request to be answered.
  void Sent();
  // Returns once the server has read everything put so far: at once, unless it is
  // more than a frame behind. Reading the pixel wakes nobody; an answer would wake
  // Qt's thread that reads the connection.
  void WaitUntilRead();

  struct TState;

 private:
  explicit TXShmPresenter(std::shared_ptr<TState> state) : state_(std::move(state)) {}
  std::shared_ptr<TState> state_;
};
