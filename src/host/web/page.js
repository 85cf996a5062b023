// The page around the game (the web build's window, src/host/web/web_window_emscripten.cpp): it loads
// the comic's data files and the engine, shows the planes on the canvas, hands the keyboard's and the
// pointer's events to the engine, plays the speaker's samples through WebAudio, keeps the clock the
// ticks run on, and keeps the saved games in the browser's storage.
//
// The game's time runs only while the tab can be seen: hidden, the clock stands still and the tune
// stops, and shown again the game goes on from where it stood.
//
// window.morvantisComic, written by `morvantis-tool publish`, says what to load: { title, id, folder,
// files } for a folder beside the page, or { title, id, embedded: { name: base64 }, wasm: base64 } for a
// page that holds everything. window.morvantisPage shows the game's progress to the page's own tests.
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
    get audio() {
      return audio ? audio.context.state : 'none'; // 'running' while the tune can be heard
    },
    // With ?record, what the run wrote ('keys' or 'state'), as text; null before it is there.
    recorded(what) {
      if (!recording || !engine || !engine.FS.analyzePath(recordedFiles[what]).exists) return null;
      return new TextDecoder().decode(engine.FS.readFile(recordedFiles[what]));
    },
  });

  let square = query.get('aspect') === 'square';
  // ?record: the session is recorded as a key script (--record) that the headless runner replays to
  // the same state, with that state (--state-json); when the game ends the page offers both.
  const recording = query.has('record');
  const recordedFiles = { keys: '/session.keys', state: '/state.json' };
  let volume = 1;
  let muted = false;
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

  // The canvas fills the tab in the display's shape: 4:3, or 640 x 400 with square pixels. The room is
  // the viewport the page is laid out in (the root's client size), not innerWidth: on a phone held
  // upright innerWidth grows to the canvas's own 640 pixels, so sizing by it would never fit.
  function layout() {
    const shape = square ? 640 / 400 : 4 / 3;
    const room = document.documentElement;
    const roomWidth = room.clientWidth;
    const roomHeight = room.clientHeight;
    let width = roomWidth;
    let height = width / shape;
    if (height > roomHeight) {
      height = roomHeight;
      width = height * shape;
    }
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    canvas.style.left = (roomWidth - width) / 2 + 'px';
    canvas.style.top = (roomHeight - height) / 2 + 'px';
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
  document.addEventListener('keydown', (e) => {
    if (e.code in altHeld) altHeld[e.code] = true;
    startAudio();
    // The system's own keys stay the browser's: Meta combinations and F11 (which the game never saw).
    if (e.metaKey || e.key === 'F11') return;
    e.preventDefault();
    push({ type: 1, code: e.code, key: e.key, modifiers: modifiers(e), repeat: e.repeat });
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

  // ---- saved games: the slot files of the DOS directory, kept in localStorage under the comic's id.
  // Each save is kept as the game commits it (keepFile below), so storage that refuses it fails the
  // save as a full disk does and the player sees the disk-error prompt; the slot keeps what it held.
  const slotNames = Array.from({ length: 10 }, (_, d) => 'qavo' + d);
  const slotKey = (name) => 'morvantis:' + comic.id + ':' + name;
  // The longest saved game the game reads whole: a slot file's 340 bytes (game/record/story_records.h).
  const slotBytes = 340;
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
  // outside the story's limits) the game refuses itself as it refuses such a slot file.
  function keptSlot(text) {
    if (typeof text !== 'string' || text.length > Math.ceil(slotBytes / 3) * 4) return null;
    try {
      return fromBase64(text);
    } catch (e) {
      return null;
    }
  }
  function restoreSlots(FS) {
    for (const name of slotNames) {
      let kept = null;
      try {
        kept = localStorage.getItem(slotKey(name));
      } catch (e) {
        return; // storage refused (a private window, a file: page in some browsers): no saves to restore
      }
      if (kept === null) continue;
      const bytes = keptSlot(kept);
      if (bytes === null) console.warn('The saved game in ' + slotKey(name) + ' is no saved game: left out.');
      else FS.writeFile('/data/' + name, bytes);
    }
  }
  // A slot file the game has written whole, just before it takes the slot's place: true when storage
  // has kept it. Any other file the game writes lasts the visit.
  function keepFile(path, temporaryPath) {
    const name = path.slice(path.lastIndexOf('/') + 1).toLowerCase();
    if (!slotNames.includes(name)) return true;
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
    frontEndKey(key) {
      if (key === 1) {
        if (document.fullscreenElement) document.exitFullscreen();
        else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen();
      } else if (key === 2) {
        canvas.toBlob((blob) => {
          const link = document.createElement('a');
          link.href = URL.createObjectURL(blob);
          link.download = 'morvantis-' + new Date().toISOString().replace(/[:.]/g, '-') + '.png';
          link.click();
          setTimeout(() => URL.revokeObjectURL(link.href), 1000);
        });
      } else if (key === 3) {
        muted = !muted;
        setGain();
      }
    },
    gameEnded() {
      progress.ended = true;
      // Back at DOS: the last picture stays in the planes, dimmed under the way to play again.
      canvas.style.opacity = '0.3';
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

  async function loadFiles() {
    const files = {};
    if (comic.embedded) {
      for (const name of Object.keys(comic.embedded)) files[name] = fromBase64(comic.embedded[name]);
      return files;
    }
    await Promise.all(
      comic.files.map(async (name) => {
        // A name is a path segment of its URL, whatever characters it holds.
        const url = comic.folder + encodeURIComponent(name);
        const response = await fetch(url);
        if (!response.ok) throw new Error('cannot load ' + url + ' (' + response.status + ')');
        files[name] = new Uint8Array(await response.arrayBuffer());
      })
    );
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
    if (square) args.push('--aspect', 'square');
    if (recording) args.push('--record', recordedFiles.keys, '--state-json', recordedFiles.state);
    if (startAt !== null) args.push('--start', startAt);
    if (startFlags !== null) args.push('--flags', startFlags);
    module.callMain(args);
  }, fail);
})();
