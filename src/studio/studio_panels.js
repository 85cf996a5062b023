'use strict';
// The studio's panels beside the page view (studio_page.html, whose names this script shares): what the
// explorer found after each build, each at its source line and its page; the path to a soft lock played
// step by step on the engine's page; the chapter's story as a map of pages; a search over every source
// text; playing from the page shown; publishing the comic.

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
    button.textContent = i + 1 + ': hotspot ' + step.hotspot;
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

// ---- The story map: each page a node (its picture, its first words), its moves and choices as arrows,
// laid out by columns of how many moves from the threads' first pages it is.
const node = { width: 150, height: 118, across: 190, down: 140 };
const svgNamespace = 'http://www.w3.org/2000/svg';
function svg(name, attributes, parent) {
  const element = document.createElementNS(svgNamespace, name);
  for (const [k, v] of Object.entries(attributes)) element.setAttribute(k, v);
  if (parent) parent.append(element);
  return element;
}

function layOut(map) {
  const depth = new Map();
  const queue = [];
  for (const s of map.starts) if (!depth.has(s.scene)) { depth.set(s.scene, 0); queue.push(s.scene); }
  for (const s of map.scenes) if (s.reached && !queue.length) { depth.set(s.scene, 0); queue.push(s.scene); }
  while (queue.length) {
    const from = queue.shift();
    for (const m of map.moves)
      if (m.from === from && m.to >= 0 && !depth.has(m.to)) { depth.set(m.to, depth.get(from) + 1); queue.push(m.to); }
  }
  const deepest = Math.max(0, ...depth.values());
  const rows = new Map();
  const at = new Map();
  for (const s of map.scenes) {
    const column = depth.has(s.scene) ? depth.get(s.scene) : deepest + 1;  // pages no move leads to: last
    const row = rows.get(column) || 0;
    rows.set(column, row + 1);
    at.set(s.scene, { x: 20 + column * node.across, y: 20 + row * node.down });
  }
  return at;
}

async function showMap() {
  const answer = await fetch('/api/map?chapter=' + view.chapter);
  const map = await answer.json();
  const box = $('map');
  if (!answer.ok) return box.replaceChildren(map.error);
  const findings = (lastBuild && lastBuild.build.findings || []).filter((f) => f.chapter === view.chapter);
  const marked = (scene, kind) => findings.some((f) => f.scene === scene && f.kind === kind);
  const at = layOut(map);
  const width = Math.max(...[...at.values()].map((p) => p.x)) + node.width + 20;
  const height = Math.max(...[...at.values()].map((p) => p.y)) + node.height + 40;
  const drawing = svg('svg', { width, height });
  const defs = svg('defs', {}, drawing);
  svg('path', { d: 'M0,0 L8,4 L0,8 z', fill: '#aaa' },
      svg('marker', { id: 'head', markerWidth: 8, markerHeight: 8, refX: 8, refY: 4, orient: 'auto' }, defs));
  for (const m of map.moves) {
    const from = at.get(m.from);
    if (!from) continue;
    const to = m.to >= 0 ? at.get(m.to) : null;
    const x1 = from.x + node.width, y1 = from.y + node.height / 2;
    const [x2, y2] = to ? (to === from ? [from.x + node.width / 2, from.y] : [to.x, to.y + node.height / 2])
                        : [x1 + 30, y1 + 12 * m.choice];
    const bend = to && to.x <= from.x ? 60 : 0;  // a move back loops over the nodes
    const path = svg('path', { class: 'arrow' + (m.fail ? ' fail' : ''),
                               d: 'M' + x1 + ',' + y1 + ' C' + (x1 + 40) + ',' + (y1 - bend) + ' ' + (x2 - 40) + ',' +
                                  (y2 - bend) + ' ' + x2 + ',' + y2 }, drawing);
    svg('title', {}, path).textContent = 'choice ' + m.choice + (m.fail ? ' fail' : '') + ': ' + m.actor +
      (m.end ? ' ends the chapter' : m.stop ? ' stops' : '');
    if (!to) svg('text', { x: x2 + 2, y: y2 + 4 }, drawing).textContent = m.end ? 'end' : 'stop';
  }
  for (const s of map.scenes) {
    const p = at.get(s.scene);
    const lock = marked(s.scene, 'soft lock'), unseen = !s.reached || marked(s.scene, 'unseen');
    const g = svg('g', { class: 'node' + (lock ? ' lock' : unseen ? ' unseen' : ''), 'data-scene': s.scene,
                         transform: 'translate(' + p.x + ',' + p.y + ')' }, drawing);
    svg('rect', { width: node.width, height: node.height, rx: 4 }, g);
    svg('image', { x: 3, y: 3, width: node.width - 6, height: (node.width - 6) * 200 / 640, preserveAspectRatio: 'none',
                   href: '/api/preview?chapter=' + view.chapter + '&scene=' + s.scene }, g);
    const title = 'scene ' + s.scene + (s.name ? ' ' + s.name : '') + (lock ? ' (soft lock)' : unseen ? ' (unseen)' : '');
    svg('text', { x: 4, y: 64 }, g).textContent = title;
    const words = svg('text', { x: 4, y: 80 }, g);
    (s.words.match(/.{1,24}(\s|$)/g) || []).slice(0, 3).forEach((line, i) => {
      svg('tspan', { x: 4, dy: i ? 13 : 0 }, words).textContent = line.trim();
    });
    g.onclick = () => showPage(view.chapter, s.scene);
  }
  box.replaceChildren(drawing);
  window.studio.map = map;
}
panels.shown = showMap;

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
