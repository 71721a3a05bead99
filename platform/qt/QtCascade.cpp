/*
 * Each top-level window carries a property of two 32-bit CARDINALs, under an interned atom, giving
 * where the program placed it. PlaceAwayFromOthers reads these marks from viewable windows at the
 * root and one level below. It then moves the proposed place until no mark lies near it. MarkPlace
 * writes the mark once a window is placed. Without an X11 connection both functions return at once
 * and the given place stands.
 */
#include <vantir/platform/qt/QtCascade.h>

#include <QGuiApplication>
#include <xcb/xcb.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Both the rightward part of each step and the nearness test: two places count as the same when
// both coordinates differ by less than half of it, 16 pixels.
constexpr int kStep = 32;
// Down by twice the room a window manager's title bar may take: one may place a
// window by its frame and the next by its client area, and the one above still keeps
// its title bar in sight.
constexpr int kStepDown = 64;
// Bounds the search, so a screen crowded with marks still ends after 16 moves.
constexpr int kMostSteps = 16;

// xcb replies are allocated with malloc, so they are released with free.
struct TFree {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using TReply = std::unique_ptr<T, TFree>;

xcb_connection_t* Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t PlaceAtom(xcb_connection_t* c) {
  // The atom is kept for the whole process. A failed intern leaves XCB_NONE, so the next call
  // tries again.
  static xcb_atom_t atom = XCB_NONE;
  if (atom == XCB_NONE) {
    static const char kName[] = "_VANTIR_PLACE";
    TReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kName - 1, kName), nullptr));
    if (reply) atom = reply->atom;
  }
  return atom;
}

xcb_window_t RootOf(xcb_connection_t* c) {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  return screen ? screen->root : XCB_NONE;
}

std::vector<xcb_window_t> Children(xcb_connection_t* c, xcb_window_t w) {
  TReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
  if (!tree) return {};
  const xcb_window_t* first = xcb_query_tree_children(tree.get());
  return std::vector<xcb_window_t>(first, first + xcb_query_tree_children_length(tree.get()));
}

// Where the program's shown windows other than `self` were put: those that carry the
// mark among the screen's top-level windows and, under a window manager, inside its
// frames.
std::vector<QPoint> OthersPlaces(xcb_connection_t* c, xcb_window_t self) {
  const xcb_atom_t atom = PlaceAtom(c);
  std::vector<QPoint> places;
  if (atom == XCB_NONE) return places;
  // Top-level windows come first, then the children of each. The children are where a reparenting
  // window manager keeps the client windows. Only the first `tops` entries are walked, so
  // grandchildren are not searched.
  std::vector<xcb_window_t> candidates = Children(c, RootOf(c));
  const size_t tops = candidates.size();
  for (size_t i = 0; i < tops; ++i) {
    const std::vector<xcb_window_t> inner = Children(c, candidates[i]);
    candidates.insert(candidates.end(), inner.begin(), inner.end());
  }
  std::vector<xcb_get_property_cookie_t> marks;
  std::vector<xcb_get_window_attributes_cookie_t> states;
  // Every request is sent before any reply is awaited, so the server answers them in one round
  // trip rather than one per window.
  for (xcb_window_t w : candidates) {
    marks.push_back(xcb_get_property(c, 0, w, atom, XCB_ATOM_CARDINAL, 0, 2));
    states.push_back(xcb_get_window_attributes(c, w));
  }
  for (size_t i = 0; i < candidates.size(); ++i) {
    TReply<xcb_get_property_reply_t> mark(xcb_get_property_reply(c, marks[i], nullptr));
    TReply<xcb_get_window_attributes_reply_t> state(xcb_get_window_attributes_reply(c, states[i], nullptr));
    if (!mark || !state || candidates[i] == self || state->map_state != XCB_MAP_STATE_VIEWABLE) continue;
    // Only a mark of exactly two 32-bit values is accepted; the length counts bytes, so it must be
    // 8.
    if (mark->format != 32 || xcb_get_property_value_length(mark.get()) != 8) continue;
    int32_t xy[2];
    std::memcpy(xy, xcb_get_property_value(mark.get()), sizeof xy);
    places.emplace_back(xy[0], xy[1]);
  }
  return places;
}

bool Taken(const std::vector<QPoint>& places, QPoint at) {
  for (const QPoint& p : places)
    if (std::abs(p.x() - at.x()) < kStep / 2 && std::abs(p.y() - at.y()) < kStep / 2) return true;
  return false;
}

}  // namespace

QPoint PlaceAwayFromOthers(QWidget* top, QPoint at, const QRect& area) {
  xcb_connection_t* c = Connection();
  if (!c || !top) return at;
  const std::vector<QPoint> places = OthersPlaces(c, static_cast<xcb_window_t>(top->winId()));
  auto fits = [&](QPoint p) {
    return area.isEmpty() || (p.x() >= area.left() && p.y() >= area.top() && p.x() + top->width() <= area.right() + 1 &&
                              p.y() + top->height() <= area.bottom() + 1);
  };
  // The sideways step is half the window's width but at least kStep, so a 400-wide window moves
  // 200 either way.
  const QPoint down(kStep, kStepDown), aside(std::max(kStep, top->width() / 2), 0);
  QPoint place = at;
  // Each step tries down-right, then right, then left, and keeps only a move whose result still
  // fits area. When none fits, the current place is returned even if it is taken.
  for (int step = 0; step < kMostSteps && Taken(places, place); ++step) {
    if (fits(place + down)) place += down;
    else if (fits(place + aside)) place += aside;
    else if (fits(place - aside)) place -= aside;
    else break;
  }
  return place;
}

void MarkPlace(QWidget* top, QPoint at) {
  xcb_connection_t* c = Connection();
  const xcb_atom_t atom = c ? PlaceAtom(c) : XCB_NONE;
  if (atom == XCB_NONE || !top) return;
  const int32_t xy[2] = {at.x(), at.y()};
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(top->winId()), atom,
                      XCB_ATOM_CARDINAL, 32, 2, xy);
  xcb_flush(c);
}
