#pragma once
// The calls between the host and its page (web_host.js). Numbers cross as 32-bit
// integers (window and menu handles are addresses in the program's 32-bit memory),
// text as UTF-8. The calls marked async suspend the program until the page answers.
#include <cstdint>

extern "C" {
// The page's clock, milliseconds (monotonic, fractional).
double vh_now();
// async: returns when a native event is queued, or after timeoutMs (< 0: no limit).
void vh_wait(int32_t timeoutMs);
// async: lets the browser run its pending work and returns at once after it.
void vh_yield();
// async: returns as the page's next display frame begins (web_frame.js); while the
// page draws no frames (hidden), on a 60 Hz grid of its clock.
void vh_wait_frame();
// The next queued event into fields[8] and text (NUL-terminated, cut to capacity);
// false when none is queued.
int32_t vh_next_event(int32_t* fields, char* text, int32_t capacity);

void vh_create_window(int32_t hwnd, int32_t parent, int32_t kind, int32_t topmost);
void vh_destroy_window(int32_t hwnd);
// A child window's place and size in its parent's client area.
void vh_set_bounds(int32_t hwnd, int32_t x, int32_t y, int32_t width, int32_t height,
                   int32_t clientWidth, int32_t clientHeight);
// A top-level window's place (its client area's top left) and client size; the page
// shows it inside its visible area, moved in or shrunk to fit (web_layout.js).
void vh_place_window(int32_t hwnd, int32_t x, int32_t y, int32_t clientWidth, int32_t clientHeight);
// A top-level window's frame: a title bar that drags it, and a close box when closable.
void vh_frame_window(int32_t hwnd, int32_t closable);
// Touches on the window steer: the page reports the side of it held (web_touch.js).
void vh_touch_steer(int32_t hwnd);
// Whether the page is shown on a touch screen.
int32_t vh_touch_screen();
void vh_set_visible(int32_t hwnd, int32_t visible, int32_t minimized);
void vh_set_text(int32_t hwnd, const char* utf8);
void vh_set_state(int32_t hwnd, int32_t enabled, int32_t readOnly, int32_t maxLength, int32_t isDefault);
// family: the face the font resolved to (UTF-8).
void vh_set_font(int32_t hwnd, const char* family, int32_t pixelSize, int32_t bold, int32_t italic);
void vh_set_colors(int32_t hwnd, int32_t text, int32_t background);
void vh_set_menu(int32_t hwnd, const char* json);
void vh_set_cursor(int32_t hwnd, const char* css);
void vh_activate(int32_t hwnd);
void vh_focus(int32_t hwnd);
// Shows width x height RGBA pixels (rows of width * 4 bytes at rgba) in the window's
// canvas; only the rectangle x, y, w, h changed.
void vh_present(int32_t hwnd, const uint8_t* rgba, int32_t width, int32_t height, int32_t x,
                int32_t y, int32_t w, int32_t h);
// async: a modal HTML dialog; returns the index of the button chosen (buttons: names
// separated by '\n'), or cancelIndex when the dialog is dismissed.
int32_t vh_message_box(const char* caption, const char* text, const char* buttons,
                       int32_t icon, int32_t cancelIndex);
void vh_set_cursor_visible(int32_t visible);
int32_t vh_screen_width();
int32_t vh_screen_height();

// Audio: opens a 48 kHz stereo output that plays what vh_audio_feed sends it, on the
// browser's audio thread; true when the page has Web Audio with AudioWorklets. It
// plays once the page allows it (after a key or a click).
int32_t vh_audio_open(int32_t rate, int32_t channels);
void vh_audio_close();
// Whether the page has allowed sound (the output runs, or rests while nothing plays).
int32_t vh_audio_running();
// Something plays (the output must run) or nothing does (it may rest).
void vh_audio_want(int32_t playing);
// Frames sent and not yet heard.
int32_t vh_audio_queued();
// frames of interleaved 16-bit stereo at samples, played after those sent before.
void vh_audio_feed(const int16_t* samples, int32_t frames);

// Gamepads: the page starts listening for them (a browser polls its pads for as
// long as a page listens), the number of slots navigator.getGamepads() has, and a
// pad's state.
// vh_pad_read fills axes (8, -32768..32767), buttons (up to 128, 0/1) and povs (4,
// hundredths of a degree or -1) and returns its connection id, 0 when the slot is
// empty; counts are written to counts[3].
void vh_pads_listen();
int32_t vh_pad_slots();
int32_t vh_pad_read(int32_t slot, int32_t* axes, int32_t* buttons, int32_t* povs, int32_t* counts,
                    char* name, int32_t nameCapacity);

// HTTP without waiting: vh_http_start sends the request (a body of length bytes, of
// contentType, when length > 0) and returns at once; when the answer comes, an event
// kWebHttpAnswered carries the id and its status (0: no answer came, and the answer's
// bytes say why). vh_http_answer_length gives its length (-1: none), vh_http_take
// copies up to capacity bytes of it and forgets it.
void vh_http_start(int32_t id, const char* method, const char* url, const char* contentType, const char* body,
                   int32_t length);
int32_t vh_http_answer_length(int32_t id);
void vh_http_take(int32_t id, char* buffer, int32_t capacity);
// The page's store of small texts (localStorage): an item's length in UTF-8 bytes (-1:
// none), its text into buffer (NUL-terminated) when capacity holds it; writing an
// empty text removes it, and false means the browser refused it.
int32_t vh_page_item_read(const char* key, char* buffer, int32_t capacity);
int32_t vh_page_item_write(const char* key, const char* value);
// The page's origin ("https://example.org:8443").
void vh_page_origin(char* buffer, int32_t capacity);

// The program has ended with status: the page says so, with message (UTF-8, may be
// empty) when there is more to say (what was wrong, or the help).
void vh_ended(int32_t status, const char* message);
// A word for the player shown above the game until closed.
void vh_notice(const char* text);
// The language the program speaks now ("ja", "en"): the page's own words (loading,
// the program's end) follow it.
void vh_set_language(const char* code);

// async: mounts IndexedDB at directory and loads it; false when the browser gives no
// storage (the directory is then only in memory) or its storage failed.
int32_t vh_mount_storage(const char* directory);
// async: takes the storage's lock, shared with the page's other tabs, and loads what
// the storage holds now; false when it could not be loaded.
int32_t vh_lock_storage();
void vh_unlock_storage();
}

// Event kinds of vh_next_event (fields[0]).
enum TWebEventKind : int32_t {
  kWebKey = 1,          // hwnd, down; text "code\nkey"
  kWebMouse = 2,        // hwnd, message, x, y
  kWebMouseButton = 3,  // button, down
  kWebMouseMotion = 4,  // dx, dy, wheel
  kWebMenuCommand = 5,  // hwnd, id
  kWebMenuOpening = 6,  // hwnd, menu
  kWebTextChanged = 7,  // hwnd; text
  kWebButton = 8,       // hwnd
  kWebFocus = 9,        // hwnd
  kWebActivate = 10,    // hwnd (0: the page lost the focus)
  kWebClose = 11,       // hwnd
  kWebRestore = 12,     // hwnd: the user brought a minimised window back
  kWebPadsChanged = 13, // a gamepad was connected or pulled out
  kWebMenuLoop = 14,    // hwnd, open: a menu of the window's bar opened (1) or closed (0)
  kWebPadStart = 15,    // button: a pad's button that starts a game was pressed
  kWebMoved = 20,       // hwnd, x, y: the user dragged a top-level window there
  kWebTouchSide = 21,   // hwnd, side: a touch holds its left (1) or right (2) half, or none (0)
  kWebTouchTap = 22,    // hwnd: a finger tapped the steering window
  kWebHttpAnswered = 23,  // id, status: an HTTP request's answer came (status 0: none could)
};

// Window kinds of vh_create_window.
enum TWebWindowKind : int32_t {
  kWebTopLevel = 0,
  kWebCanvas = 1,  // a child showing client pixels
  kWebEdit = 2,
  kWebMemo = 3,
  kWebButtonControl = 4,
  kWebLabel = 5,
};
