// The page around the game (the web build's window, src/host/web/web_window_emscripten.cpp): it loads
// the comic's data files and the engine, shows the planes on the canvas, hands the keyboard's, the
// touch bar's, the pointer's and the game pads' events to the engine, plays the speaker's samples through WebAudio, keeps the clock the
// ticks run on, and keeps the saved games and the player's choices in the browser's storage.
//
// The game's time runs only while the tab can be seen: hidden, the clock stands still and the tune
// stops, and shown again the game goes on from where it stood.
//
// window.morvantisComic, written by `morvantis-tool publish`, says what to load: { title, id, folder,
// archive, files } for a folder beside the page (the archive there holds the files), or { title, id,
// embedded: { name: base64 }, wasm: base64 } for a page that holds everything. window.morvantisPage shows the game's progress to the page's own tests.
(function () {
  'use strict';

  const comic = window.morvantisComic;
  const canvas = document.getElementById('screen');
  const status = document.getElementById('status');
  const drawing = canvas.getContext('2d');
  const image = drawing.createImageData(640, 200);
  const query = new URLSearchParams(location.search);

  // The timer tick: the 8253's clock over the 65,536 counts of channel 0, about 18.2 Hz.
  const tickSeconds = 65536 / 1193182;
  // The renderer's sample rate (host/speaker_renderer.h); the audio context resamples when it must.
  const sampleRate = 48000;
  // How far ahead of what is heard the ticks run, so that every tick's sound is queued before its time.
  const audioLeadSeconds = 0.1;
  // After a stall (a slow machine, a debugger's pause) the game runs at most this many ticks at once, as
  // many as the window's tick holds back while the game works (host/tick_clock.h): the time past
  // them is let go, as a sound rendered later than the audio's lead could not be heard in time anyway.
  const mostTicksAtOnce = 2;

  const progress = (window.morvantisPage = {
    titleMs: null, // performance.now() when the first picture reached the canvas
    waits: 0, // times the game began to wait for a key with nothing typed
    bytesRead: 0, // key bytes the game has read
    ticks: 0, // timer ticks the game has run
    samplesQueued: 0, // the speaker's samples handed to the audio output
    loudest: 0, // the largest of them, as a share of full scale
    ended: false,
    error: null,
    padLooks: 0, // times the page has looked at the game pads
    layer: null, // what is over the canvas: 'help', 'notice', 'slots' or null
    get audio() {
      return audio ? audio.context.state : 'none'; // 'running' while the tune can be heard
    },
    // With ?record, what the run wrote ('keys' or 'state'), as text; null before it is there.
    recorded(what) {
      if (!recording || !engine || !engine.FS.analyzePath(recordedFiles[what]).exists) return null;
      return new TextDecoder().decode(engine.FS.readFile(recordedFiles[what]));
    },
  });

  let square = false; // ?aspect=square reaches the engine as --aspect square, which says so (hooks.configure)
  // ?record: the session is recorded as a key script (--record) that the headless runner replays to
  // the same state, with that state (--state-json); when the game ends the page offers both.
  const recording = query.has('record');
  const recordedFiles = { keys: '/session.keys', state: '/state.json' };
  let volume = 1;
  let muted = false;

  // ---- the player's choices in the page (Ctrl+M's mute, H's hints), kept in the browser for the next
  // visit as the window keeps them in its settings file; ?mute=0|1 and ?hints=0|1 choose for one visit
  // and are not kept, as the window's command line overrides its file. They are the player's, not a
  // comic's: one set for every comic the site serves. What storage holds is anybody's (any page of the
  // origin can write it): only true and false are taken from it.
  const choicesKey = 'morvantis:choices';
  const keptChoices = {};
  try {
    const stored = JSON.parse(localStorage.getItem(choicesKey));
    for (const name of ['mute', 'hints'])
      if (stored && typeof stored[name] === 'boolean') keptChoices[name] = stored[name];
  } catch (e) {
    // storage refused or holding no choices: the page's defaults
  }
  function choice(name) {
    const asked = query.get(name);
    if (asked !== null) return !['0', 'off', 'false', 'no'].includes(asked.toLowerCase());
    return keptChoices[name] === true;
  }
  function keepChoice(name, on) {
    keptChoices[name] = on;
    try {
      localStorage.setItem(choicesKey, JSON.stringify(keptChoices));
    } catch (e) {
      console.warn('The choice ' + name + ' could not be kept: ' + e);
    }
  }
  // ?start=C[:A[:P]]&flags=N,N,...: the game begins there, as the native --start and --flags make it;
  // only digits, names of [a-z0-9_], colons and commas reach the engine's command line.
  const startAt = query.get('start');
  const startFlags = query.get('flags');
  const startProblem =
    startAt !== null && !/^[0-9]{1,2}(:[a-z0-9_]{1,40}(:[a-z0-9_]{1,40})?)?$/.test(startAt)
      ? 'start= takes C[:A[:P]] of digits and names'
      : startFlags !== null && (startAt === null || !/^[a-z0-9_]{1,40}(,[a-z0-9_]{1,40}){0,254}$/.test(startFlags))
        ? 'flags= takes start= and N,N,... of digits and names'
        : null;

  // ---- the touch bar: on a touch screen (or with ?touch) buttons that type the keys a finger has no
  // other way to type, as the keyboard types them: each press is a key event of the keyboard's own
  // kind, so it reaches the game through the same key funnel as a key (host/key_funnel.h). After Save
  // or Restore the bar offers the slot digits and Esc, after Quit the answers Yes and No.
  const touchBar = document.getElementById('touch');
  const outline = document.getElementById('outline');
  const touchShown = query.has('touch') || matchMedia('(pointer: coarse)').matches;
  // Two rows of buttons under the picture, or two columns beside it when the tab is wider than it.
  const barThickness = 104;
  let barAtSide = false;
  let barShows = 'keys'; // the set of buttons shown: 'keys', 'slot' or 'quit'

  function showBarButtons(set) {
    let shown = 0;
    for (const button of touchBar.querySelectorAll('button')) {
      button.hidden = (button.dataset.on || 'keys') !== set;
      if (!button.hidden) shown += 1;
    }
    // Under the picture one row of them, or two rows of the eleven slot keys; beside it one column of
    // them, or two of the slot keys.
    const columns = shown <= 6 ? (barAtSide ? 1 : shown) : barAtSide ? 2 : Math.ceil(shown / 2);
    touchBar.style.gridTemplateColumns = 'repeat(' + columns + ', 1fr)';
  }
  touchBar.addEventListener('pointerdown', (e) => {
    const button = e.target.closest('button');
    if (!button) return;
    e.preventDefault();
    startAudio();
    push({ type: 1, code: button.dataset.code, key: button.dataset.key, modifiers: 0, repeat: false });
    barShows = button.dataset.then || 'keys';
    showBarButtons(barShows);
  });
  touchBar.addEventListener('contextmenu', (e) => e.preventDefault());

  // The picture at the shape shown, as the window's screenshot keeps it (host/player_places.h): 640 x
  // 480 at 4:3, each row repeated as the nearest, or 640 x 400 with square pixels.
  function shownPicture() {
    const shown = document.createElement('canvas');
    shown.width = canvas.width;
    shown.height = square ? 400 : 480;
    const context = shown.getContext('2d');
    for (let y = 0; y < shown.height; ++y) {
      const from = Math.floor((y * canvas.height) / shown.height);
      context.drawImage(canvas, 0, from, canvas.width, 1, 0, y, canvas.width, 1);
    }
    return shown;
  }

  // The canvas fills the tab in the display's shape: 4:3, or 640 x 400 with square pixels, with the
  // touch bar beside it where it is shown. The room is the viewport the page is laid out in (the
  // root's client size), not innerWidth: on a phone held upright innerWidth grows to the canvas's own
  // 640 pixels, so sizing by it would never fit.
  function layout() {
    const shape = square ? 640 / 400 : 4 / 3;
    const room = document.documentElement;
    const roomWidth = room.clientWidth;
    const roomHeight = room.clientHeight;
    barAtSide = roomWidth / roomHeight > shape;
    const bar = touchShown ? barThickness : 0;
    let width = roomWidth - (barAtSide ? bar : 0);
    let height = width / shape;
    if (height > roomHeight - (barAtSide ? 0 : bar)) {
      height = roomHeight - (barAtSide ? 0 : bar);
      width = height * shape;
    }
    const left = (roomWidth - width - (barAtSide ? bar : 0)) / 2;
    const top = (roomHeight - height - (barAtSide ? 0 : bar)) / 2;
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    canvas.style.left = left + 'px';
    canvas.style.top = top + 'px';
    if (touchShown) {
      touchBar.classList.add('shown');
      Object.assign(touchBar.style, barAtSide
        ? { left: left + width + 'px', top: top + 'px', width: bar + 'px', height: height + 'px' }
        : { left: left + 'px', top: top + height + 'px', width: width + 'px', height: bar + 'px' });
      showBarButtons(barShows);
    }
    placeOutline();
    placeLayer();
  }

  // ---- the window's layer over the canvas, never in it (host/overlay.h): the help, a notice, the slots
  // while the game asks for one. The engine draws it and names it; the page lays it over the picture
  // and takes a notice away when its time is up.
  const layer = document.getElementById('layer');
  let layerShown = null; // 'help', 'notice' or 'slots' while one is up, for the page's tests
  let layerTimer = null;
  function placeLayer() {
    layer.style.display = layerShown ? 'block' : 'none';
    for (const side of ['left', 'top', 'width', 'height']) layer.style[side] = canvas.style[side];
  }
  function showLayer(bytes, width, height, hideAfterMs, name) {
    clearTimeout(layerTimer);
    layerTimer = null;
    if (bytes) {
      if (layer.width !== width || layer.height !== height) {
        layer.width = width;
        layer.height = height;
      }
      layer.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(bytes), width, height), 0, 0);
    }
    layerShown = bytes ? name : null;
    progress.layer = layerShown;
    if (hideAfterMs > 0) layerTimer = setTimeout(() => showLayer(null, 0, 0, 0), hideAfterMs);
    placeLayer();
  }

  // ---- the H outline of the hotspot under the pointer, drawn over the canvas, never into it.
  let outlined = null; // { x1, y1, x2, y2 } in screen pixels, edges inclusive
  function placeOutline() {
    outline.style.display = outlined ? 'block' : 'none';
    if (!outlined) return;
    const across = parseFloat(canvas.style.width) / 640;
    const down = parseFloat(canvas.style.height) / 200;
    outline.style.left = parseFloat(canvas.style.left) + outlined.x1 * across + 'px';
    outline.style.top = parseFloat(canvas.style.top) + outlined.y1 * down + 'px';
    outline.style.width = (outlined.x2 + 1 - outlined.x1) * across + 'px';
    outline.style.height = (outlined.y2 + 1 - outlined.y1) * down + 'px';
  }
  addEventListener('resize', layout);
  layout();

  // ---- the clock: the audio stream's once it runs, a timer before that; the switch keeps the time.
  // It is held (stands at heldAt) while the tab is hidden.
  const timerNow = () => performance.now() / 1000;
  let clockNow = timerNow;
  let clockOffset = 0;
  let heldAt = null;
  const gameSeconds = () => (heldAt !== null ? heldAt : clockNow() + clockOffset);
  function setGameSeconds(seconds) {
    if (heldAt !== null) heldAt = seconds;
    // Whole samples, so that the queued buffers meet sample for sample.
    else clockOffset = Math.round((seconds - clockNow()) * sampleRate) / sampleRate;
  }
  function useClock(now) {
    const seconds = gameSeconds();
    clockNow = now;
    if (heldAt === null) setGameSeconds(seconds);
  }

  let audio = null;
  const audioNow = () => audio.context.currentTime;
  function audioRunning() {
    return audio !== null && audio.context.state === 'running' && clockNow === audioNow;
  }
  function setGain() {
    if (audio) audio.gain.gain.value = muted ? 0 : volume;
    document.title = comic.title + (muted ? ' (muted: Ctrl+M)' : '');
  }
  // Browsers let a page make sound only after the player has pressed a key or clicked.
  function startAudio() {
    if (audio) {
      if (audio.context.state === 'suspended' && heldAt === null) audio.context.resume();
      return;
    }
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    let context;
    try {
      context = new Context({ latencyHint: 'interactive', sampleRate });
    } catch (e) {
      try {
        context = new Context();
      } catch (e2) {
        return;
      }
    }
    const gain = context.createGain();
    gain.connect(context.destination);
    audio = { context, gain };
    setGain();
    const follow = () => useClock(context.state === 'running' ? audioNow : timerNow);
    context.onstatechange = follow;
    if (heldAt === null) context.resume().then(follow, () => {});
    else context.suspend();
    follow();
  }

  // ---- the hidden tab: the clock and the tune stop until it is shown again.
  function hold() {
    if (heldAt !== null) return;
    heldAt = gameSeconds();
    if (audio && audio.context.state !== 'closed') audio.context.suspend();
  }
  function release() {
    if (heldAt === null) return;
    const seconds = heldAt;
    heldAt = null;
    setGameSeconds(seconds);
    // The clock goes on from the timer until the audio runs again, and then from the audio.
    if (audio && audio.context.state !== 'closed') audio.context.resume().then(() => {}, () => {});
    if (wake) wake();
  }
  const followVisibility = () => (document.visibilityState === 'hidden' ? hold() : release());
  document.addEventListener('visibilitychange', followVisibility);

  // ---- events from the player, read by the engine when it looks.
  const events = [];
  let wake = null;
  function push(event) {
    events.push(event);
    if (wake) wake();
  }
  const altHeld = { AltLeft: false, AltRight: false };
  function modifiers(e) {
    const altGr = altHeld.AltRight || e.getModifierState('AltGraph');
    const alt = e.altKey && !altGr;
    return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (alt ? 4 : 0) | (altGr ? 8 : 0) |
      (e.getModifierState('NumLock') ? 16 : 0);
  }
  // Whether the game has a use for a key (host/web/dom_keys.h): a key it cannot read (F5, F11, Ctrl+R,
  // the zoom, Tab) stays the browser's. Before the engine is there to ask, only F11 is.
  // The engine is asked directly, with the strings on its stack: ccall would answer with a promise
  // while the game sleeps in its key wait.
  function keptForTheGame(e, mods) {
    if (!engine) return e.key !== 'F11';
    const top = engine.stackSave();
    try {
      const text = (s) => {
        const size = engine.lengthBytesUTF8(s) + 1;
        const at = engine.stackAlloc(size);
        engine.stringToUTF8(s, at, size);
        return at;
      };
      return engine._morvantis_page_keeps_key(text(e.code), text(e.key), mods) === 1;
    } finally {
      engine.stackRestore(top);
    }
  }
  document.addEventListener('keydown', (e) => {
    if (e.code in altHeld) altHeld[e.code] = true;
    startAudio();
    // The system's own keys stay the browser's: Meta combinations, and what the game has no use for.
    const mods = modifiers(e);
    if (e.metaKey || !keptForTheGame(e, mods)) return;
    e.preventDefault();
    push({ type: 1, code: e.code, key: e.key, modifiers: mods, repeat: e.repeat });
  });
  document.addEventListener('keyup', (e) => {
    if (e.code in altHeld) altHeld[e.code] = false;
  });
  addEventListener('blur', () => {
    altHeld.AltLeft = altHeld.AltRight = false;
  });
  function canvasPoint(e) {
    const box = canvas.getBoundingClientRect();
    return {
      x: Math.floor(((e.clientX - box.left) * 640) / box.width),
      y: Math.floor(((e.clientY - box.top) * 200) / box.height),
    };
  }
  // The mouse walks the game's pointer to the cell under it; a click or a tap also picks there. As in
  // the window, only a mouse moved on the desktop walks it: a canvas laid out anew under a resting
  // mouse (a resize, fullscreen) is no move of the player's, and a finger walks only with its tap.
  let mouseAt = null; // where the mouse was last seen on the desktop
  function mouseMoved(e) {
    const at = e.screenX + ',' + e.screenY;
    const moved = mouseAt !== null && mouseAt !== at;
    mouseAt = at;
    return moved;
  }
  document.addEventListener('pointermove', (e) => {
    if (e.pointerType === 'mouse' && mouseMoved(e) && e.target === canvas) push({ type: 2, ...canvasPoint(e) });
  });
  canvas.addEventListener('pointerdown', (e) => {
    if (e.pointerType === 'mouse') mouseMoved(e);
    if (e.button !== 0) return;
    e.preventDefault();
    canvas.focus();
    startAudio();
    push({ type: 3, ...canvasPoint(e) });
  });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  // ---- game pads, through the Gamepad API: the first pad's buttons (in the standard mapping's
  // numbers) and its left stick go to the engine as they change, and the window's pad mapping turns
  // them into keys (host/pad_input.h). The browser tells of a pad only when it is looked at, so while
  // one is connected the page looks at every frame's pace.
  const padLookMs = 16;
  let padTimer = null;
  let padSeen = null; // { buttons: [pressed], axes: [value] } as last sent
  function lookAtPads() {
    progress.padLooks += 1;
    const pads = navigator.getGamepads ? Array.from(navigator.getGamepads()).filter((p) => p && p.connected) : [];
    if (pads.length === 0) {
      clearInterval(padTimer);
      padTimer = null;
      if (padSeen) push({ type: 6 });
      padSeen = null;
      return;
    }
    const pad = pads[0];
    if (!padSeen) padSeen = { buttons: [], axes: [0, 0] };
    pad.buttons.forEach((button, i) => {
      const pressed = !!(button && button.pressed);
      if (pressed !== !!padSeen.buttons[i]) push({ type: 4, x: i, y: pressed ? 1 : 0 });
      padSeen.buttons[i] = pressed;
    });
    for (let axis = 0; axis < 2; ++axis) {
      const value = Math.max(-32768, Math.min(32767, Math.round((pad.axes[axis] || 0) * 32767)));
      if (value !== padSeen.axes[axis]) push({ type: 5, x: axis, y: value });
      padSeen.axes[axis] = value;
    }
  }
  addEventListener('gamepadconnected', () => {
    if (padTimer === null) padTimer = setInterval(lookAtPads, padLookMs);
  });

  // ---- saved games: the slot files of the DOS directory, kept in localStorage under the comic's id,
  // each with the window's sidecar beside it (the time of the save and a picture of the screen then,
  // host/slot_sidecar.h). Each save is kept as the game commits it (keepFile below), so storage that
  // refuses it fails the save as a full disk does and the player sees the disk-error prompt; the slot
  // keeps what it held. A sidecar storage refuses is only a picture the slot goes without.
  const slotNames = Array.from({ length: 10 }, (_, d) => 'qavo' + d);
  const sidecarNames = slotNames.map((name) => name + '.pic');
  const slotKey = (name) => 'morvantis:' + comic.id + ':' + name;
  // The longest saved game the game reads whole: a slot file's 340 bytes (game/record/story_records.h);
  // the longest sidecar the engine reads.
  const slotBytes = 340;
  const sidecarBytes = 12100;
  function toBase64(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }
  function fromBase64(text) {
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }
  // What storage holds for a slot is anybody's: every page of the origin can write it. Text that is not
  // base64, or longer than a slot, is no saved game and leaves the slot empty, so the game answers its
  // restore with the disk-error prompt of a missing slot; bytes of the wrong shape (short, or with values
  // outside the story's limits) the game refuses itself as it refuses such a slot file. A sidecar is
  // held to its own length, and the engine reads what it holds as it reads a sidecar file.
  function kept(text, most) {
    if (typeof text !== 'string' || text.length > Math.ceil(most / 3) * 4) return null;
    try {
      return fromBase64(text);
    } catch (e) {
      return null;
    }
  }
  function restoreSlots(FS) {
    for (const [names, most] of [[slotNames, slotBytes], [sidecarNames, sidecarBytes]]) {
      for (const name of names) {
        let text = null;
        try {
          text = localStorage.getItem(slotKey(name));
        } catch (e) {
          return; // storage refused (a private window, a file: page in some browsers): no saves to restore
        }
        if (text === null) continue;
        const bytes = kept(text, most);
        if (bytes === null) console.warn('The saved game in ' + slotKey(name) + ' is no saved game: left out.');
        else FS.writeFile('/data/' + name, bytes);
      }
    }
  }
  // A slot file the game has written whole, just before it takes the slot's place, or a sidecar the
  // engine has written beside it: true when storage has kept it. Any other file lasts the visit.
  function keepFile(path, temporaryPath) {
    const name = path.slice(path.lastIndexOf('/') + 1).toLowerCase();
    if (!slotNames.includes(name) && !sidecarNames.includes(name)) return true;
    try {
      localStorage.setItem(slotKey(name), toBase64(engine.FS.readFile(temporaryPath)));
      return true;
    } catch (e) {
      console.warn('The saved game ' + name + ' could not be kept: ' + e);
      return false;
    }
  }

  // ---- what the engine calls (Module.page).
  let engine = null;
  const hooks = {
    configure(squarePixels, volumeShare, mute) {
      square = square || squarePixels;
      volume = volumeShare;
      muted = mute;
      layout();
      setGain();
    },
    present(bytes) {
      image.data.set(bytes);
      drawing.putImageData(image, 0, 0);
      if (progress.titleMs === null) {
        progress.titleMs = performance.now();
        status.textContent = '';
      }
    },
    ticksDue(ticksRun) {
      let due = Math.max(0, Math.floor(gameSeconds() / tickSeconds));
      if (due > ticksRun + mostTicksAtOnce) {
        setGameSeconds(gameSeconds() - (due - ticksRun - mostTicksAtOnce) * tickSeconds);
        due = ticksRun + mostTicksAtOnce;
      }
      progress.ticks = Math.max(ticksRun, due);
      return due;
    },
    msToTick(tick) {
      return Math.max(0, (tick * tickSeconds - gameSeconds()) * 1000) + 1;
    },
    play(samples, firstSample) {
      if (!audioRunning()) return;
      const context = audio.context;
      const when = firstSample / sampleRate - clockOffset + audioLeadSeconds;
      const late = context.currentTime - when;
      if (late * sampleRate >= samples.length) return;
      const buffer = context.createBuffer(1, samples.length, sampleRate);
      const channel = buffer.getChannelData(0);
      let loudest = progress.loudest;
      for (let i = 0; i < samples.length; ++i) {
        channel[i] = samples[i] / 32768;
        loudest = Math.max(loudest, Math.abs(channel[i]));
      }
      progress.loudest = loudest;
      const source = context.createBufferSource();
      source.buffer = buffer;
      source.connect(audio.gain);
      progress.samplesQueued += samples.length;
      if (late > 0) source.start(context.currentTime, late);
      else source.start(when);
    },
    nextEvent() {
      return events.shift() || null;
    },
    sleep(ms) {
      if (events.length > 0) return Promise.resolve();
      return new Promise((resolve) => {
        // While the clock is held no tick falls due: an event or the tab shown again wakes the game.
        const timer = heldAt === null ? setTimeout(done, ms) : null;
        wake = done;
        function done() {
          clearTimeout(timer);
          wake = null;
          resolve();
        }
      });
    },
    gameWaits(bytesRead) {
      progress.waits += 1;
      progress.bytesRead = bytesRead;
    },
    keepFile,
    hintsSwitched(on) {
      keepChoice('hints', on);
    },
    outline(box) {
      outlined = box;
      placeOutline();
    },
    overlay: showLayer,
    frontEndKey(key) {
      if (key === 1) {
        if (document.fullscreenElement) document.exitFullscreen();
        else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen();
      } else if (key === 2) {
        shownPicture().toBlob((blob) => {
          const link = document.createElement('a');
          link.href = URL.createObjectURL(blob);
          link.download = 'morvantis-' + new Date().toISOString().replace(/[:.]/g, '-') + '.png';
          link.click();
          setTimeout(() => URL.revokeObjectURL(link.href), 1000);
        });
      } else if (key === 3) {
        muted = !muted;
        setGain();
        keepChoice('mute', muted);
      }
    },
    gameEnded() {
      progress.ended = true;
      // Back at DOS: the last picture stays in the planes, dimmed under the way to play again.
      canvas.style.opacity = '0.3';
      outlined = null;
      placeOutline();
      showLayer(null, 0, 0, 0);
      touchBar.classList.remove('shown');
      canvas.style.cursor = 'auto';
      status.style.bottom = '45%';
      status.textContent = 'The game has ended. Reload the page to play again.';
      if (recording) offerRecording();
      if (audio) audio.context.close();
    },
  };

  // A link that saves the session's key script, read when it is clicked: the program writes the
  // last of its outputs after the game has ended.
  function offerRecording() {
    const link = document.createElement('a');
    link.textContent = ' Save the session as a key script.';
    link.href = '#';
    link.addEventListener('click', (e) => {
      e.preventDefault();
      const keys = progress.recorded('keys');
      if (keys === null) return;
      const saved = document.createElement('a');
      saved.href = URL.createObjectURL(new Blob([keys], { type: 'text/plain' }));
      saved.download = 'morvantis-session.keys';
      saved.click();
      setTimeout(() => URL.revokeObjectURL(saved.href), 1000);
    });
    status.appendChild(link);
  }

  // The comic's files beside the page come in one archive (kit/comic_archive.h): "MVCA", a count, and
  // each file's name and bytes, every number 32-bit little-endian. Of it the page takes the files its
  // description lists.
  function splitArchive(buffer, url) {
    const view = new DataView(buffer);
    const bytes = new Uint8Array(buffer);
    const broken = () => new Error(url + ' is no archive of the comic');
    if (bytes.length < 8 || new TextDecoder().decode(bytes.subarray(0, 4)) !== 'MVCA') throw broken();
    const files = {};
    let at = 8;
    const take = () => {
      if (at + 4 > bytes.length) throw broken();
      const length = view.getUint32(at, true);
      at += 4;
      if (at + length > bytes.length) throw broken();
      at += length;
      return bytes.subarray(at - length, at);
    };
    for (let count = view.getUint32(4, true); count > 0; --count) {
      const name = new TextDecoder().decode(take());
      files[name] = take();
    }
    return files;
  }

  async function loadFiles() {
    const files = {};
    if (comic.embedded) {
      for (const name of Object.keys(comic.embedded)) files[name] = fromBase64(comic.embedded[name]);
      return files;
    }
    // A name is a path segment of its URL, whatever characters it holds.
    const url = comic.folder + encodeURIComponent(comic.archive);
    const response = await fetch(url);
    if (!response.ok) throw new Error('cannot load ' + url + ' (' + response.status + ')');
    const archived = splitArchive(await response.arrayBuffer(), url);
    for (const name of comic.files) {
      if (!(name in archived)) throw new Error(url + ' does not hold ' + name);
      files[name] = archived[name];
    }
    return files;
  }

  function fail(error) {
    progress.error = String(error);
    status.textContent = 'The comic could not start: ' + error;
  }
  // An error the engine throws once it runs (a trap, a failed resume) stops the game: the page says so.
  function stopped(error) {
    if (progress.error !== null) return;
    progress.error = String(error);
    status.textContent = 'The comic stopped: ' + error;
  }
  addEventListener('error', (e) => stopped(e.error || e.message));
  addEventListener('unhandledrejection', (e) => stopped(e.reason));

  // The player's choices the URL gives (?aspect=square), as the engine's table of them turns them
  // into its options (host/player_options.h): a parameter it does not know, or a value it does not
  // take, is left out. None of its values is long; a long parameter is no choice of the player's.
  function urlArguments(module) {
    const lines = [];
    for (const [name, value] of query)
      if (name.length + value.length < 200 && !/[\n=]/.test(name) && !value.includes('\n'))
        lines.push(name + '=' + value);
    const text = lines.join('\n');
    const top = module.stackSave();
    try {
      const size = module.lengthBytesUTF8(text) + 1;
      const at = module.stackAlloc(size);
      module.stringToUTF8(text, at, size);
      const words = module.UTF8ToString(module._morvantis_page_url_arguments(at));
      return words === '' ? [] : words.split('\n');
    } finally {
      module.stackRestore(top);
    }
  }

  setGain();
  const settings = { page: hooks, print: (text) => console.log(text), printErr: (text) => console.warn(text) };
  if (comic.wasm) settings.wasmBinary = fromBase64(comic.wasm);
  if (startProblem !== null) return fail(startProblem);
  Promise.all([createMorvantis(settings), loadFiles()]).then(([module, files]) => {
    engine = module;
    module.FS.mkdir('/data');
    for (const name of Object.keys(files)) module.FS.writeFile('/data/' + name, files[name]);
    restoreSlots(module.FS);
    setGameSeconds(0);
    followVisibility(); // a page opened in a tab not yet shown starts held
    canvas.focus();
    const args = ['--data', '/data'];
    args.push(...urlArguments(module));
    if (choice('mute')) args.push('--mute');
    if (choice('hints')) args.push('--hints');
    if (recording) args.push('--record', recordedFiles.keys, '--state-json', recordedFiles.state);
    if (startAt !== null) args.push('--start', startAt);
    if (startFlags !== null) args.push('--flags', startFlags);
    module.callMain(args);
  }, fail);
})();
