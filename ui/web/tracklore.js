// The page's window logic: loads the decoding core (tracklore.wasm) and runs
// it on the field's text for every character the user enters, before the
// field changes, as the desktop window does.
'use strict';

(() => {
  const edit = document.getElementById('Edit1');
  const memo = document.getElementById('Memo1');

  let module = null;
  let core = null;
  let starting = null; // the instance on its way
  let traps = 0; // runs the core could not contain itself
  let lines = null; // the run's lines, from the core's first clear on
  let waiting = null; // text typed on before the core had loaded

  // Code units go into the core and come out of it unchanged; a TextDecoder
  // would turn half of a surrogate pair into U+FFFD.
  const imports = {
    page: {
      clear() {
        lines = [];
      },
      append(pointer, length) {
        const units = new Uint16Array(core.memory.buffer, pointer, length);
        let line = '';
        for (let i = 0; i < length; i += 4096) {
          line += String.fromCharCode.apply(null, units.subarray(i, i + 4096));
        }
        lines.push(line);
      },
    },
    wasi_snapshot_preview1: {
      proc_exit(code) {
        throw new Error(`the decoding core stopped (${code})`);
      },
    },
  };

  async function start() {
    const instance = await WebAssembly.instantiate(module, imports);
    instance.exports._initialize();
    core = instance.exports;
    if (waiting !== null) decode(waiting);
    waiting = null;
  }

  // The decode run: the lines for `text`, or null if the run never started.
  // The core contains its own failures. Should it trap all the same (out of
  // memory), the lines so far stay, as in the window, and a fresh instance
  // takes the next key, since a trapped one may be left in any state.
  function decodeLines(text) {
    lines = null;
    try {
      const pointer = core.tracklore_model(text.length);
      if (pointer !== 0) {
        const units = new Uint16Array(core.memory.buffer, pointer, text.length);
        for (let i = 0; i < text.length; i++) units[i] = text.charCodeAt(i);
        core.tracklore_decode();
      }
    } catch (failure) {
      traps++;
      core = null;
      starting = start();
    }
    return lines;
  }

  function decode(text) {
    if (core === null) {
      waiting = text;
      return;
    }
    const shown = decodeLines(text);
    if (shown !== null) memo.value = shown.join('\n');
  }

  // Whether a key sends the field a character, as a Windows edit control
  // would get it: printable keys, also with Shift or AltGr, Enter,
  // Backspace, Escape, and Ctrl with the keys that make a control character.
  // Named keys (Tab, Delete, arrows, Home, End, modifiers, dead keys) send
  // none.
  const controlCharacterKeys = /^[@A-Za-z[\\\]^_ ]$/;
  function sendsCharacter(event) {
    if (event.metaKey || (event.altKey && !event.ctrlKey)) return false;
    switch (event.key) {
      case 'Enter':
      case 'Backspace':
      case 'Escape':
        return !event.altKey;
      default:
        break;
    }
    if ([...event.key].length !== 1) return false;
    if (event.ctrlKey && !event.altKey) return controlCharacterKeys.test(event.key);
    return true;
  }

  // A virtual keyboard's key says only "229" on keydown; its character comes
  // with the beforeinput that follows, still before the field changes.
  let virtualKey = false;
  // The field's text as it stood when an input method began to compose,
  // until its commit is decoded. Engines order a commit's events apart:
  // WebKit ends the composition once with no text, sends keydown 229 and
  // beforeinput while still composing, then ends it again with the text.
  let beforeComposition = null;

  edit.addEventListener('keydown', (event) => {
    virtualKey = false;
    if (event.isComposing) return; // the input method's, until it commits
    if (event.keyCode === 229) {
      virtualKey = true;
      return;
    }
    beforeComposition = null; // a real key: no commit is coming
    if (sendsCharacter(event)) decode(edit.value);
  });
  edit.addEventListener('beforeinput', (event) => {
    if (virtualKey && !event.isComposing && event.inputType !== 'insertFromComposition') {
      beforeComposition = null;
      decode(edit.value);
    }
    virtualKey = false;
  });
  edit.addEventListener('compositionstart', () => {
    virtualKey = false;
    beforeComposition = edit.value;
  });
  // A commit decodes once, on the text as it stood without the composition.
  // An end with no text commits nothing (yet).
  edit.addEventListener('compositionend', (event) => {
    if (beforeComposition === null || !event.data) return;
    decode(beforeComposition);
    beforeComposition = null;
  });
  edit.addEventListener('blur', () => {
    virtualKey = false;
    beforeComposition = null;
  });
  // The page prints the field read-only, so that no key changes it before
  // these listeners decode the text before it.
  edit.readOnly = false;

  const ready = (async () => {
    // Compiled while it downloads, which also lets an engine cache the
    // compiled code; the page's preload has it on its way already. A host
    // that serves it as another type than application/wasm gets it
    // compiled from its bytes.
    try {
      module = await WebAssembly.compileStreaming(fetch('tracklore.wasm'));
    } catch (notStreamed) {
      const response = await fetch('tracklore.wasm');
      module = await WebAssembly.compile(await response.arrayBuffer());
    }
    starting = start();
    await starting;
    document.documentElement.dataset.ready = '';
  })();

  // For the tests and the benchmark: the core's lines for any text, how many
  // runs ended in a trap, and the core's memory.
  window.Tracklore = Object.freeze({
    ready,
    decodeLines: async (text) => {
      await ready;
      await starting;
      return decodeLines(text);
    },
    get traps() {
      return traps;
    },
    get memoryBytes() {
      return core === null ? 0 : core.memory.buffer.byteLength;
    },
  });

  // Offline after the first visit. A new build's worker takes over at once;
  // a page nobody has typed into yet then shows the new build.
  if ('serviceWorker' in navigator) {
    const updating = navigator.serviceWorker.controller !== null;
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (updating && edit.value === '' && memo.value === '') location.reload();
    });
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }
})();
