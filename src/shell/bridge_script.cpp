/*
 * Builds the injected script as text: an immediately called strict function whose first statements
 * bind KEY and DELIVER, followed by the fixed body. In the body, invoke posts the key with each
 * call through the message handler, using postMessage and the JSON functions taken when the script
 * starts, and reads a reply by its first character. Channel objects serialise to a marker carrying
 * their id, and the function named by DELIVER hands each [id, message] pair to that channel's
 * onmessage. The body also moves the frameless window from drag regions and routes alert and
 * confirm through the dialog plug-in.
 */
#include "shell/bridge_script.h"

#include "json/json_writer.h"

namespace kelvo::shell {

namespace {

// Answers come back as one string: "1" and the answer's JSON, or "0" and the error text, so
// an answer enters the page only as data, never as script source.
constexpr std::string_view SCRIPT_BODY = R"JS(
  const handler = window.webkit.messageHandlers.kelvo;
  const post = handler.postMessage.bind(handler);
  const stringify = JSON.stringify;
  const parse = JSON.parse;

  function invoke(cmd, args = {}) {
    let message;
    try {
      message = stringify({ key: KEY, cmd: String(cmd), args: args === undefined ? {} : args });
    } catch (error) {
      return Promise.reject(String(error));
    }
    return post(message).then(
      (reply) => {
        if (reply[0] === '1') return parse(reply.slice(1));
        throw reply.slice(1);
      },
      (error) => {
        throw typeof error === 'string' ? error : String((error && error.message) || error);
      },
    );
  }

  const channels = new Map();
  let nextChannelId = 1;
  class Channel {
    #id;
    constructor() {
      this.#id = nextChannelId++;
      this.onmessage = null;
      channels.set(this.#id, this);
    }
    get id() {
      return this.#id;
    }
    toJSON() {
      return '__CHANNEL__:' + this.#id;
    }
  }
  Object.freeze(Channel);
  Object.freeze(Channel.prototype);

  // Takes the shell's batches: a JSON array of [channel id, message] in the order sent.
  Object.defineProperty(window, DELIVER, {
    value: (batch) => {
      for (const [id, message] of parse(batch)) {
        const channel = channels.get(id);
        if (!channel || typeof channel.onmessage !== 'function') continue;
        try {
          channel.onmessage(message);
        } catch (error) {
          console.error(error);
        }
      }
    },
  });

  const convertFileSrc = (path, protocol = 'asset') =>
    protocol + '://localhost/' + encodeURIComponent(path);

  // The window is frameless: marked elements move it, and a double click maximizes it. The
  // drag starts only once the pointer moves, so a double click still reaches the page.
  const DRAG_ATTRIBUTE = 'data-kelvo-drag-region';
  const isDragRegion = (target) => target instanceof Element && target.hasAttribute(DRAG_ATTRIBUTE);
  let dragArmed = false;
  window.addEventListener('mousedown', (event) => {
    dragArmed = event.button === 0 && event.detail < 2 && isDragRegion(event.target);
  }, true);
  window.addEventListener('mousemove', (event) => {
    if (!dragArmed) return;
    dragArmed = false;
    if (event.buttons & 1) invoke('plugin:window|start_dragging').catch(() => {});
  }, true);
  window.addEventListener('mouseup', () => {
    dragArmed = false;
  }, true);
  window.addEventListener('dblclick', (event) => {
    if (event.button === 0 && isDragRegion(event.target)) {
      invoke('plugin:window|toggle_maximize').catch(() => {});
    }
  }, true);

  window.alert = (message) => {
    invoke('plugin:dialog|message', { message: String(message ?? '') }).catch(() => {});
  };
  window.confirm = (message) => invoke('plugin:dialog|confirm', { message: String(message ?? '') });

  Object.defineProperty(window, '__KELVO_BRIDGE__', {
    value: Object.freeze({ platform: 'linux', invoke, Channel, convertFileSrc }),
    enumerable: false,
  });
)JS";

}  // namespace

std::string bridge_script(std::string_view bridge_key) {
    // KEY is a const inside the function, not a property of window, so only the body's closures
    // can reach it.
    std::string script = "(() => {\n  'use strict';\n  const KEY = ";
    // Written as a JSON string literal, quoted and escaped, so the key enters as data: a key abc
    // gives const KEY = "abc";.
    json::append_json_string(script, bridge_key);
    script += ";\n  const DELIVER = ";
    // The same for the function's name, which the body uses with defineProperty on window.
    json::append_json_string(script, DELIVER_FUNCTION);
    script += ";";
    script += SCRIPT_BODY;
    // Closes the function and calls it at once, so nothing it declares outlives the call except
    // what it puts on window.
    script += "})();\n";
    return script;
}

}  // namespace kelvo::shell
