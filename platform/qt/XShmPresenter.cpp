#include <vantir/platform/qt/XShmPresenter.h>

#include <QGuiApplication>
#include <sys/mman.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <unordered_map>

struct TXShmPresenter::TState {
  xcb_connection_t* connection = nullptr;
  bool open = true;  // false once the presenter is gone (and maybe the connection)
  struct TSegment {
    size_t size;
    xcb_shm_seg_t id;
  };
  std::map<const uint8_t*, TSegment> segments;  // by first byte
  // What a window takes, looked up once per window: a graphics context of its depth,
  // or none when it does not show our pixels as they are.
  struct TTarget {
    xcb_gcontext_t gc;
    uint8_t depth;
  };
  std::unordered_map<xcb_window_t, TTarget> targets;
  std::unordered_map<uint8_t, xcb_gcontext_t> contexts;  // by depth
  bool attachProven = false;  // the server has taken memory from us
  bool answerDue = false;
  xcb_get_input_focus_cookie_t answer{};
  // A pixel of shared memory that the server writes itself: a 1 x 1 pixmap there,
  // filled with a new count behind every batch of puts. Once the pixel holds the
  // latest count, the server is done with everything sent before it, and no answer
  // need be asked for: an answer would wake Qt's thread that reads the connection,
  // once a frame.
  struct TFence {
    uint8_t* memory = nullptr;
    size_t size = 0;
    xcb_shm_seg_t segment = 0;
    xcb_pixmap_t pixmap = XCB_NONE;
    xcb_gcontext_t gc = XCB_NONE;
    uint32_t count = 0;  // the latest count filled in (24 bits)
    bool due = false;    // and not yet seen
  } fence;

  TTarget TargetOf(xcb_window_t window);
  void MakeFence(bool sharedPixmaps);
  void DropFence();
  uint32_t FenceShows() const {
    return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(fence.memory)).load(std::memory_order_acquire) &
           0xFFFFFF;
  }
  // The segment holding all of the view's rows, with the view's offset in it.
  const TSegment* SegmentOf(const TPixelView& view, uint32_t& offset) const;
};

namespace {

// Our pixels as a window takes them: 32 bits a pixel, red, green and blue in the low
// three bytes from the top, least significant byte first.
bool TakesOurPixels(xcb_connection_t* c, uint8_t depth, xcb_visualid_t visual) {
  if (depth != 24) return false;  // deeper windows would read our fourth byte as alpha
  const xcb_setup_t* setup = xcb_get_setup(c);
  bool format = false;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
    if (f.data->depth == depth) format = f.data->bits_per_pixel == 32;
  if (!format) return false;
  for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
    for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d)) {
      if (d.data->depth != depth) continue;
      for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
        if (v.data->visual_id == visual)
          return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xFF0000 &&
                 v.data->green_mask == 0xFF00 && v.data->blue_mask == 0xFF;
    }
  return false;
}

class TSharedPixels : public TPixelMemory {
 public:
  TSharedPixels(std::shared_ptr<TXShmPresenter::TState> state, uint8_t* data, size_t size,
                xcb_shm_seg_t id)
      : state_(std::move(state)), data_(data), size_(size), id_(id) {
    state_->segments[data_] = {size_, id_};
  }
  ~TSharedPixels() override {
    if (state_->open) {
      state_->segments.erase(data_);
      // After any put still queued: the server reads in order.
      xcb_shm_detach(state_->connection, id_);
    }
    munmap(data_, size_);
  }
  uint8_t* Data() const override { return data_; }

 private:
  std::shared_ptr<TXShmPresenter::TState> state_;
  uint8_t* data_;
  size_t size_;
  xcb_shm_seg_t id_;
};

// Memory of the given size to share with the server, mapped here, and its descriptor
// (to hand to the server); nullptr when none can be had.
void* MapSharedMemory(const char* name, size_t bytes, int& fd) {
  fd = memfd_create(name, MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  void* data = MAP_FAILED;
  if (ftruncate(fd, static_cast<off_t>(bytes)) == 0)
    data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (data != MAP_FAILED) return data;
  close(fd);
  return nullptr;
}

}  // namespace

TXShmPresenter::TState::TTarget TXShmPresenter::TState::TargetOf(xcb_window_t window) {
  auto known = targets.find(window);
  if (known != targets.end()) return known->second;
  TTarget target{XCB_NONE, 0};
  // Both questions in one round trip.
  const xcb_get_geometry_cookie_t geometryAsked = xcb_get_geometry(connection, window);
  const xcb_get_window_attributes_cookie_t attributesAsked = xcb_get_window_attributes(connection, window);
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, geometryAsked, nullptr);
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(connection, attributesAsked, nullptr);
  if (geometry && attributes && TakesOurPixels(connection, geometry->depth, attributes->visual)) {
    auto context = contexts.find(geometry->depth);
    if (context == contexts.end()) {
      const xcb_gcontext_t made = xcb_generate_id(connection);
      const uint32_t noExposures = 0;
      xcb_create_gc(connection, made, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
      context = contexts.emplace(geometry->depth, made).first;
    }
    target = {context->second, geometry->depth};
  }
  std::free(geometry);
  std::free(attributes);
  targets[window] = target;
  return target;
}

const TXShmPresenter::TState::TSegment* TXShmPresenter::TState::SegmentOf(const TPixelView& view,
                                                                         uint32_t& offset) const {
  if (view.pitch <= 0 || view.height <= 0) return nullptr;
  const auto* first = static_cast<const uint8_t*>(view.bits);
  auto segment = segments.upper_bound(first);
  if (segment == segments.begin()) return nullptr;
  --segment;
  const size_t from = static_cast<size_t>(first - segment->first);
  if (from + static_cast<size_t>(view.pitch) * static_cast<size_t>(view.height) > segment->second.size ||
      from > 0xFFFFFFFFu)
    return nullptr;
  offset = static_cast<uint32_t>(from);
  return &segment->second;
}

void TXShmPresenter::TState::MakeFence(bool sharedPixmaps) {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  // A pixmap of the root's depth, stored as the windows we put to are (32 bits, 8-8-8).
  if (!sharedPixmaps || !screen || !TakesOurPixels(connection, screen->root_depth, screen->root_visual)) return;
  const size_t size = 4096;
  int fd;
  void* data = MapSharedMemory("vantir-fence", size, fd);
  if (!data) return;
  // The server writes this memory: attached for writing. The descriptor goes to it.
  const xcb_shm_seg_t segment = xcb_generate_id(connection);
  xcb_generic_error_t* error = xcb_request_check(connection, xcb_shm_attach_fd_checked(connection, segment, fd, 0));
  if (error) {
    std::free(error);
    munmap(data, size);
    return;
  }
  const xcb_pixmap_t pixmap = xcb_generate_id(connection);
  error = xcb_request_check(connection,
                            xcb_shm_create_pixmap_checked(connection, pixmap, screen->root, 1, 1, screen->root_depth, segment, 0));
  if (error) {
    std::free(error);
    xcb_shm_detach(connection, segment);
    munmap(data, size);
    return;
  }
  fence.memory = static_cast<uint8_t*>(data);
  fence.size = size;
  fence.segment = segment;
  fence.pixmap = pixmap;
  fence.gc = xcb_generate_id(connection);
  xcb_create_gc(connection, fence.gc, pixmap, 0, nullptr);
}

void TXShmPresenter::TState::DropFence() {
  if (fence.pixmap == XCB_NONE) return;
  xcb_free_gc(connection, fence.gc);
  xcb_free_pixmap(connection, fence.pixmap);
  xcb_shm_detach(connection, fence.segment);
  munmap(fence.memory, fence.size);
  fence = TFence{};
}

std::unique_ptr<TXShmPresenter> TXShmPresenter::Open() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c || xcb_connection_has_error(c)) return nullptr;
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_shm_id);
  if (!extension || !extension->present) return nullptr;
  xcb_shm_query_version_reply_t* version =
      xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr);
  const bool byDescriptor =
      version && (version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 2));
  const bool sharedPixmaps = version && version->shared_pixmaps;
  std::free(version);
  if (!byDescriptor || xcb_get_setup(c)->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return nullptr;
  auto state = std::make_shared<TState>();
  state->connection = c;
  state->MakeFence(sharedPixmaps);
  return std::unique_ptr<TXShmPresenter>(new TXShmPresenter(std::move(state)));
}

TXShmPresenter::~TXShmPresenter() {
  WaitUntilRead();
  state_->DropFence();
  for (const auto& [depth, gc] : state_->contexts) xcb_free_gc(state_->connection, gc);
  for (const auto& [data, segment] : state_->segments) xcb_shm_detach(state_->connection, segment.id);
  xcb_flush(state_->connection);
  state_->open = false;
}

std::unique_ptr<TPixelMemory> TXShmPresenter::Allocate(size_t bytes) {
  xcb_connection_t* c = state_->connection;
  int fd;
  void* data = MapSharedMemory("vantir-window-pixels", bytes, fd);
  if (!data) return nullptr;
  // The server maps the memory itself; the descriptor goes to it (and is closed here).
  // Whether it can is asked until it could once: a window is made and resized several
  // times while the program starts, and each answer is a round trip.
  const xcb_shm_seg_t id = xcb_generate_id(c);
  if (state_->attachProven) {
    xcb_shm_attach_fd(c, id, fd, 1);
  } else {
    xcb_generic_error_t* error = xcb_request_check(c, xcb_shm_attach_fd_checked(c, id, fd, 1));
    if (error) {
      std::free(error);
      munmap(data, bytes);
      return nullptr;
    }
    state_->attachProven = true;
  }
  return std::make_unique<TSharedPixels>(state_, static_cast<uint8_t*>(data), bytes, id);
}

bool TXShmPresenter::Shares(const TPixelView& view) const {
  uint32_t offset;
  return state_->SegmentOf(view, offset) != nullptr;
}

bool TXShmPresenter::Put(uint32_t window, const TPixelView& view, const RECT& rect) {
  if (view.bitCount != 32 || view.redMask != 0xFF0000 || view.greenMask != 0xFF00 ||
      view.blueMask != 0xFF || view.pitch % 4 != 0 || view.width <= 0 || view.pitch / 4 > 0xFFFF ||
      view.height > 0xFFFF)
    return false;
  uint32_t offset = 0;
  const TState::TSegment* segment = state_->SegmentOf(view, offset);
  if (!segment) return false;
  const TState::TTarget target = state_->TargetOf(window);
  if (target.gc == XCB_NONE) return false;
  RECT part;
  if (!IntersectRect(part, rect, RECT{0, 0, view.width, view.height})) return true;
  xcb_shm_put_image(state_->connection, window, target.gc, static_cast<uint16_t>(view.pitch / 4),
                    static_cast<uint16_t>(view.height), static_cast<uint16_t>(part.left),
                    static_cast<uint16_t>(part.top), static_cast<uint16_t>(RectWidth(part)),
                    static_cast<uint16_t>(RectHeight(part)), static_cast<int16_t>(part.left),
                    static_cast<int16_t>(part.top), target.depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
                    segment->id, offset);
  return true;
}

void TXShmPresenter::Forget(uint32_t window) { state_->targets.erase(window); }

void TXShmPresenter::Sent() {
  // What is sent behind the puts shows, when the pixels are next touched, that the
  // server has read them: no round trip now.
  WaitUntilRead();
  xcb_connection_t* c = state_->connection;
  TState::TFence& fence = state_->fence;
  if (fence.pixmap != XCB_NONE) {
    fence.count = (fence.count + 1) & 0xFFFFFF;
    const uint32_t foreground = fence.count;
    xcb_change_gc(c, fence.gc, XCB_GC_FOREGROUND, &foreground);
    const xcb_rectangle_t pixel{0, 0, 1, 1};
    xcb_poly_fill_rectangle(c, fence.pixmap, fence.gc, 1, &pixel);
    fence.due = true;
  } else {
    state_->answer = xcb_get_input_focus(c);
    state_->answerDue = true;
  }
  xcb_flush(c);
}

void TXShmPresenter::WaitUntilRead() {
  TState::TFence& fence = state_->fence;
  if (fence.due) {
    fence.due = false;
    if (state_->FenceShows() == fence.count) return;
    // The server has not got that far yet: wait for it with a round trip. If even
    // then the pixel does not show the count, this server does not write the memory
    // of its shared pixmaps, and answers are asked for from now on.
    std::free(xcb_get_input_focus_reply(state_->connection, xcb_get_input_focus(state_->connection), nullptr));
    if (state_->FenceShows() != fence.count) state_->DropFence();
    return;
  }
  if (!state_->answerDue) return;
  state_->answerDue = false;
  std::free(xcb_get_input_focus_reply(state_->connection, state_->answer, nullptr));
}
