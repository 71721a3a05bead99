// HTTP requests the program makes without waiting for them (fetch): the answer is kept
// here until the program takes it, and an event tells it that the answer came. And the
// page's own store of small texts (localStorage), which the program reads and writes
// at once.
mergeInto(LibraryManager.library, {
  $VHHttp__deps: ['$VH'],
  $VHHttp: {
    answers: {},  // request id -> the answer's bytes, or why none came
    answered: function(id, status, bytes) {
      VHHttp.answers[id] = bytes;
      VH.push([23, id, status]);
    },
  },

  vh_http_start__deps: ['$VHHttp'],
  vh_http_start: function(id, method, url, contentType, body, length) {
    var init = {method: UTF8ToString(method), cache: 'no-store'};
    if (length > 0) {
      init.body = HEAPU8.slice(body, body + length);
      init.headers = {'Content-Type': UTF8ToString(contentType)};
    }
    fetch(UTF8ToString(url), init).then(function(response) {
      return response.arrayBuffer().then(function(bytes) { VHHttp.answered(id, response.status, new Uint8Array(bytes)); });
    }).catch(function(e) {
      VHHttp.answered(id, 0, new TextEncoder().encode(String(e && e.message || e)));
    });
  },

  vh_http_answer_length__deps: ['$VHHttp'],
  vh_http_answer_length: function(id) {
    var bytes = VHHttp.answers[id];
    return bytes ? bytes.length : -1;
  },

  vh_http_take__deps: ['$VHHttp'],
  vh_http_take: function(id, buffer, capacity) {
    var bytes = VHHttp.answers[id];
    delete VHHttp.answers[id];
    if (bytes && buffer) HEAPU8.set(bytes.subarray(0, capacity), buffer);
  },

  // The item's length in UTF-8 bytes, or -1 when there is none (or no storage); its
  // bytes go to buffer when capacity holds them.
  vh_page_item_read: function(key, buffer, capacity) {
    var value = null;
    try {
      value = window.localStorage.getItem(UTF8ToString(key));
    } catch (e) { /* storage refused by the browser's settings */ }
    if (value === null) return -1;
    var length = lengthBytesUTF8(value);
    if (buffer && capacity > length) stringToUTF8(value, buffer, capacity);
    return length;
  },

  // An empty value removes the item. False when the browser refuses to keep it.
  vh_page_item_write: function(key, value) {
    try {
      var text = UTF8ToString(value);
      if (text) window.localStorage.setItem(UTF8ToString(key), text);
      else window.localStorage.removeItem(UTF8ToString(key));
      return 1;
    } catch (e) {
      return 0;
    }
  },

  vh_page_origin: function(buffer, capacity) {
    stringToUTF8(location.origin, buffer, capacity);
  },
});
