'use strict';
// The studio's panels beside the page view (studio_page.html, whose names this script shares): what the
// explorer found after each build, each at its source line and its page; the path to a soft lock played
// step by step on the engine's page; a search over every source text; playing from the page shown;
// publishing the comic. The story map has a script of its own (studio_map.js).

// ---- The lists below the centre: the build's problems, the explorer's findings, the search's results.
function showList(which) {
  for (const name of ['problems', 'findings', 'results']) {
    $('tab-' + name).className = name === which ? 'on' : '';
    $(name === 'findings' ? 'found' : name).hidden = name !== which;
  }
}
$('tab-problems').onclick = () => showList('problems');
$('tab-findings').onclick = () => showList('findings');
$('tab-results').onclick = () => showList('results');

// A finding's page in the page view: its chapter and scene, with the flags the scene requires ticked.
async function showPage(chapter, scene) {
  view.chapter = chapter;
  view.scene = scene;
  view.flagsOff.clear();
  showMode('view');
  await showView();
}

function findingRow(f) {
  const row = document.createElement('div');
  const place = f.file ? f.file + ':' + f.line : 'chapter ' + f.chapter;
  row.textContent = place + ': ' + f.kind + (f.note && f.kind !== 'note' ? ' (a note)' : '') + ': ' + f.text;
  row.className = f.kind === 'soft lock' ? 'lock' : f.kind === 'unseen' ? 'unseen' : f.note ? 'note' : 'bad';
  row.dataset.kind = f.kind;
  row.dataset.chapter = f.chapter;
  row.dataset.scene = f.scene;
  row.onclick = async () => {
    if (f.scene >= 0) await showPage(f.chapter, f.scene);
    if (f.file) openFile(f.file, f.line);
    if (f.steps.length) showSteps(f);
  };
  return row;
}

panels.built = (state) => {
  const build = state.build;
  const found = $('found');
  found.replaceChildren();
  const findings = build.findings || [];
  if (!findings.length) text(found.appendChild(document.createElement('div')), 'The explorer found nothing.', 'good');
  // Problems first, then what is only worth knowing; each in the explorer's order.
  for (const f of [...findings.filter((f) => !f.note), ...findings.filter((f) => f.note)]) found.append(findingRow(f));
  const problems = findings.filter((f) => !f.note).length;
  $('tab-findings').textContent = 'Explorer (' + problems + ')';
  const explore = build.explore;
  // Every chapter explored again, by build: what the measures read.
  window.studio.explorations = window.studio.explorations || [];
  for (const c of explore ? explore.chapters : [])
    if (c.explored) window.studio.explorations.push({ generation: state.generation, chapter: c.chapter, ms: c.ms });
  if (explore) {
    const again = explore.chapters.filter((c) => c.explored);
    const ms = again.reduce((sum, c) => sum + c.ms, 0).toFixed(1);
    text($('explored'), 'explored ' + (!again.length ? 'no chapter (none changed)' : again.length > 2
         ? again.length + ' chapters in ' + ms + ' ms' : again.map((c) => 'chapter ' + c.chapter + ' in ' +
         c.ms.toFixed(1) + ' ms').join(', ')) + (problems ? ': ' + problems + ' problems' : ''),
         problems ? 'bad' : 'good');
    $('explored').title = again.map((c) => 'chapter ' + c.chapter + ': ' + c.states + ' states, ' +
                                    c.ms.toFixed(1) + ' ms').join('\n');
  }
  if (mode === 'map') panels.shown();
};

// ---- The path to a soft lock: the chapter started at its opening, then each pick's keys typed into the
// engine's page, one step at a time.
const keyEvents = {
  Up: ['ArrowUp', 'ArrowUp'], Down: ['ArrowDown', 'ArrowDown'], Left: ['ArrowLeft', 'ArrowLeft'],
  Right: ['ArrowRight', 'ArrowRight'], Home: ['Home', 'Home'], End: ['End', 'End'], PgUp: ['PageUp', 'PageUp'],
  PgDn: ['PageDown', 'PageDown'], Enter: ['Enter', 'Enter'], Space: ['Space', ' '], Esc: ['Escape', 'Escape'],
};

const extendedKeys = new Set(['Up', 'Down', 'Left', 'Right', 'Home', 'End', 'PgUp', 'PgDn']);

// The keys typed one by one, each once the game has read the one before (the keyboard's buffer is
// short): false when the engine's page is not there.
async function typeKeys(keys) {
  const frame = document.querySelector('#page iframe');
  if (!frame || !frame.contentDocument || !frame.contentWindow.morvantisPage) return false;
  const game = frame.contentWindow.morvantisPage;
  for (const name of keys.split(/\s+/).filter(Boolean)) {
    const [code, key] = keyEvents[name] || ['Key' + name.toUpperCase(), name];
    const read = game.bytesRead + (extendedKeys.has(name) ? 2 : 1);
    for (const type of ['keydown', 'keyup'])
      frame.contentDocument.dispatchEvent(new frame.contentWindow.KeyboardEvent(type, { code, key, bubbles: true }));
    for (const given = performance.now(); game.bytesRead < read && performance.now() - given < 2000;)
      await new Promise((done) => setTimeout(done, 5));
  }
  return true;
}

function showSteps(f) {
  const steps = $('steps');
  steps.replaceChildren('the way to ' + (f.file ? f.file + ':' + f.line : 'chapter ' + f.chapter) + ':');
  let next = 0;
  const buttons = f.steps.map((step, i) => {
    const button = document.createElement('button');
    button.textContent = i + 1 + ': ' + (step.words || 'hotspot ' + step.hotspot);
    button.title = step.keys;
    button.disabled = i > 0;
    button.onclick = async () => {
      if (i !== next) return;
      button.disabled = true;
      if (!(await typeKeys(step.keys))) return (button.disabled = false);
      button.className = 'done';
      next += 1;
      if (buttons[next]) buttons[next].disabled = false;
      window.studio.stepped = next;
    };
    return button;
  });
  steps.append(...buttons);
  window.studio.stepped = 0;
  play.start = String(f.chapter);
  play.flags = null;
  showMode('play');
}

// ---- Playing from the page shown: the engine started at a page of an actor that shows the scene,
// with the flags the page view has ticked.
function playFromHere() {
  const places = view.places;
  if (!places || !places.start) return note('no actor\'s pages show this scene: it cannot be played from', 'bad');
  play.start = places.start;
  play.flags = places.flags.filter((f) => !view.flagsOff.has(f.number)).map((f) => f.number).join(',') || null;
  $('steps').replaceChildren();
  showMode('play');
}
$('play-here').onclick = playFromHere;

// ---- The search over every source text.
let searchTimer = null;
async function search() {
  const wanted = $('search').value;
  const list = $('results');
  if (!wanted) return list.replaceChildren();
  const answer = await (await fetch('/api/search?q=' + encodeURIComponent(wanted))).json();
  if (wanted !== $('search').value) return;
  list.replaceChildren();
  if (answer.error) return text(list.appendChild(document.createElement('div')), answer.error, 'bad');
  for (const r of answer.results) {
    const row = document.createElement('div');
    row.textContent = r.path + ':' + r.line + ':' + r.column + ': ' + r.text.trim();
    row.onclick = () => openFile(r.path, r.line);
    list.append(row);
  }
  if (!answer.results.length) text(list.appendChild(document.createElement('div')), 'Nothing holds it.', 'note');
  if (answer.more) text(list.appendChild(document.createElement('div')), 'more were left off', 'note');
  showList('results');
}
$('search').addEventListener('input', () => { clearTimeout(searchTimer); searchTimer = setTimeout(search, 200); });

// ---- Publishing to the folder the studio was started with.
$('publish').onclick = async () => {
  text($('published'), 'publishing...');
  const response = await fetch('/api/publish', { method: 'POST' });
  const answer = await response.json();
  text($('published'), response.ok ? 'published to ' + answer.published : answer.error, response.ok ? 'good' : 'bad');
};

if (lastBuild) panels.built(lastBuild);
