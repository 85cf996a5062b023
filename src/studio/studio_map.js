'use strict';
// The studio's story map (studio_page.html, whose names this script shares): a chapter's pages as boxes,
// each with its picture and first words, in columns from left to right by how many moves from the
// threads' first pages it is (the server lays them out, story_map.h), its moves as arrows named by
// their choices: a move back runs leftwards, a fail page's arrow is dashed, an end or a stop is a
// tag beside its box. A page the explorer found a soft lock at, or one nobody sees, is marked; a click
// on a box opens its page in the page view.
const mapBox = { width: 136, height: 130, across: 290, down: 152, left: 70, top: 16, picture: 80 };
const svgNamespace = 'http://www.w3.org/2000/svg';
function svg(name, attributes, parent) {
  const element = document.createElementNS(svgNamespace, name);
  for (const [k, v] of Object.entries(attributes)) element.setAttribute(k, v);
  if (parent) parent.append(element);
  return element;
}

const boxX = (column) => mapBox.left + column * mapBox.across;
const boxY = (row) => mapBox.top + row * mapBox.down;

// The moves drawn as arrows: those between the same two pages as one, named by each of their choices.
function arrowsOf(map) {
  const arrows = new Map();
  const choices = new Map();  // scene -> how many choices it has
  for (const m of map.moves) choices.set(m.from, Math.max(choices.get(m.from) || 0, m.choice));
  for (const m of map.moves) {
    const key = m.to >= 0 ? m.from + '>' + m.to : m.from + (m.end ? ' end' : ' stop');
    if (!arrows.has(key)) arrows.set(key, { ...m, names: [] });
    const name = m.words || (choices.get(m.from) > 1 ? 'choice ' + m.choice : '');
    const arrow = arrows.get(key);
    arrow.names.push(m.fail ? (name ? name + ' (fail)' : 'fail') : name);
    arrow.fail = arrow.fail && m.fail;  // dashed only when every move it stands for is a fail page's
  }
  for (const a of arrows.values()) a.names = [...new Set(a.names.filter(Boolean))];
  return [...arrows.values()];
}

// A path through the points, each left along its direction (dx, dy) and reached along the next's.
function curve(points) {
  let d = 'M' + points[0].x + ',' + points[0].y;
  for (let i = 1; i < points.length; ++i) {
    const a = points[i - 1], b = points[i];
    const k = Math.max(30, Math.hypot(b.x - a.x, b.y - a.y) / 2.5);
    d += ' C' + (a.x + a.dx * k) + ',' + (a.y + a.dy * k) + ' ' + (b.x - b.dx * k) + ',' + (b.y - b.dy * k) +
         ' ' + b.x + ',' + b.y;
  }
  return d;
}

// Where an arrow leaves its box and reaches its target: a side's arrows spread along it.
function arrowPoints(a, at, spread) {
  const from = at.get(a.from), to = at.get(a.to);
  const side = (scene, name) => {
    const list = spread.get(scene + name) || [a];
    return (list.indexOf(a) + 1) / (list.length + 1);
  };
  const bends = a.bends.map(([column, row]) => ({ x: boxX(column) + mapBox.width / 2, y: boxY(row) }));
  if (from === to) {  // a loop out of the box's right side and back, in the room between the columns
    return [{ x: from.x + mapBox.width, y: from.y + mapBox.height * 0.2, dx: 1, dy: 0 },
            { x: from.x + mapBox.width, y: from.y + mapBox.height * 0.4, dx: -1, dy: 0 }];
  }
  if (to.column > from.column) {
    return [{ x: from.x + mapBox.width, y: from.y + mapBox.height * side(a.from, 'right'), dx: 1, dy: 0 },
            ...bends.map((b) => ({ ...b, dx: 1, dy: 0 })),
            { x: to.x, y: to.y + mapBox.height * side(a.to, 'left'), dx: 1, dy: 0 }];
  }
  if (to.column === from.column) {
    return [{ x: from.x + mapBox.width, y: from.y + mapBox.height * side(a.from, 'right'), dx: 1, dy: 0 },
            { x: to.x + mapBox.width, y: to.y + mapBox.height * side(a.to, 'right'), dx: -1, dy: 0 }];
  }
  // A move back: out of the box's left side, leftwards through its bends into the target's right side.
  return [{ x: from.x, y: from.y + mapBox.height * side(a.from, 'left'), dx: -1, dy: 0 },
          ...bends.map((b) => ({ ...b, dx: -1, dy: 0 })),
          { x: to.x + mapBox.width, y: to.y + mapBox.height * side(a.to, 'right'), dx: -1, dy: 0 }];
}

function mapLegend(box, chapters) {
  const bar = document.createElement('div');
  bar.className = 'legend';
  const label = document.createElement('label');
  const select = document.createElement('select');
  options(select, chapters, view.chapter);
  select.onchange = () => { view.chapter = Number(select.value); view.scene = 0; showMap(); };
  label.append('chapter ', select);
  const kind = (name, value) => Object.assign(document.createElement('span'), { className: name, textContent: value });
  bar.append(label, ' arrows: moves, named by their choices (dashed: to a fail page; grey, leftwards: back); ',
             kind('lock', 'soft lock'), ', ', kind('unseen', 'nobody sees it'), '; a click opens the page');
  box.append(bar);
}

async function showMap() {
  const chapter = view.chapter;
  const answer = await fetch('/api/map?chapter=' + chapter);
  const map = await answer.json();
  const box = $('map');
  if (chapter !== view.chapter) return;
  box.replaceChildren();
  mapLegend(box, view.places ? view.places.chapters : [chapter]);
  if (!answer.ok) return box.append(map.error);
  if (!map.scenes.length) return box.append('chapter ' + chapter + ' has no story source: its pages are the built-in tables');
  const findings = (lastBuild && lastBuild.build.findings || []).filter((f) => f.chapter === chapter);
  const marked = (scene, kind) => findings.some((f) => f.scene === scene && f.kind === kind);
  const at = new Map(map.scenes.map((s) => [s.scene, { x: boxX(s.column), y: boxY(s.row), column: s.column }]));
  const arrows = arrowsOf(map);
  // Each side's arrows, in the order their other ends lie, so that they leave and arrive uncrossed.
  const spread = new Map();
  const add = (key, a, order) => spread.set(key, [...(spread.get(key) || []), { a, order }]);
  for (const a of arrows) {
    if (a.to < 0 || a.to === a.from) continue;
    const from = at.get(a.from), to = at.get(a.to);
    const back = to.column < from.column, flat = to.column === from.column;
    add(a.from + (back ? 'left' : 'right'), a, to.y);
    add(a.to + (back || flat ? 'right' : 'left'), a, from.y);
  }
  for (const [key, list] of spread) spread.set(key, list.sort((p, q) => p.order - q.order).map((p) => p.a));
  const columns = Math.max(0, ...map.scenes.map((s) => s.column)) + 1;
  const rows = Math.max(0, ...map.scenes.map((s) => s.row)) + 1;
  const drawing = svg('svg', { width: boxX(columns) + 40, height: boxY(rows) + 40 });
  const defs = svg('defs', {}, drawing);
  svg('path', { d: 'M0,0 L8,4 L0,8 z', fill: '#aaa' },
      svg('marker', { id: 'head', markerWidth: 8, markerHeight: 8, refX: 8, refY: 4, orient: 'auto' }, defs));
  const labels = [];
  const exits = new Map();  // scene -> its ends and stops drawn so far
  for (const a of arrows) {
    const from = at.get(a.from);
    if (!from) continue;
    let points;
    if (a.to < 0) {
      const n = exits.get(a.from) || 0;
      exits.set(a.from, n + 1);
      const y = from.y + mapBox.height - 14 - 22 * n;
      points = [{ x: from.x + mapBox.width, y, dx: 1, dy: 0 }, { x: from.x + mapBox.width + 34, y, dx: 1, dy: 0 }];
      const tag = svg('text', { class: 'exit', x: points[1].x + 3, y: y + 4 }, drawing);
      tag.textContent = (a.end ? 'end' : 'stop') + (a.names.length ? ': ' + a.names.join('; ') : '');
    } else {
      points = arrowPoints(a, at, spread);
    }
    const path = svg('path', { class: 'arrow' + (a.fail ? ' fail' : '') + (a.to >= 0 && at.get(a.to).column <
                               from.column ? ' back' : ''), d: curve(points),
                               'data-from': a.from, 'data-to': a.to }, drawing);
    svg('title', {}, path).textContent = a.actor + (a.to >= 0 ? ' to scene ' + a.to : a.end ? ': the chapter ends' :
                                         ': the thread stops') + (a.names.length ? ': ' + a.names.join('; ') : '');
    if (!a.names.length || a.to < 0) continue;
    // The names halfway along the arrow's first stretch, above it.
    const [p, q] = points;
    labels.push({ x: (p.x + q.x) / 2, y: (p.y + q.y) / 2, names: a.names, from: a.from, to: a.to });
  }
  // Drawn over every arrow, so that none runs through a name.
  for (const l of labels) {
    const label = svg('text', { class: 'choice', x: l.x, y: l.y - 4 - 12 * (l.names.length - 1),
                                'text-anchor': 'middle', 'data-from': l.from, 'data-to': l.to }, drawing);
    l.names.forEach((name, i) => { svg('tspan', { x: l.x, dy: i ? 12 : 0 }, label).textContent = name; });
  }
  // The threads' first pages, each with the actors whose hotspots start there.
  const starts = new Map();
  for (const s of map.starts) {
    const name = (/\((.*)\)/.exec(s.actor) || [null, s.actor])[1];
    starts.set(s.scene, [...new Set([...(starts.get(s.scene) || []), name])]);
  }
  for (const [scene, names] of starts) {
    const p = at.get(scene);
    if (!p) continue;
    const y = p.y + 16;
    svg('path', { class: 'arrow start', d: 'M' + (p.x - 46) + ',' + y + ' L' + p.x + ',' + y }, drawing);
    svg('text', { class: 'starts', x: p.x - 48, y: y - 5 }, drawing).textContent = names.join(', ');
  }
  for (const s of map.scenes) {
    const p = at.get(s.scene);
    const lock = marked(s.scene, 'soft lock'), unseen = !s.reached || marked(s.scene, 'unseen');
    const g = svg('g', { class: 'node' + (lock ? ' lock' : unseen ? ' unseen' : ''), 'data-scene': s.scene,
                         'data-column': s.column, transform: 'translate(' + p.x + ',' + p.y + ')' }, drawing);
    svg('rect', { width: mapBox.width, height: mapBox.height, rx: 4 }, g);
    svg('image', { x: 3, y: 3, width: mapBox.width - 6, height: mapBox.picture, preserveAspectRatio: 'none',
                   href: '/api/preview?chapter=' + chapter + '&scene=' + s.scene }, g);
    const title = svg('text', { x: 4, y: mapBox.picture + 17, class: 'title' }, g);
    title.textContent = 'scene ' + s.scene + (s.name ? ' ' + s.name : '');
    if (lock || unseen) {  // above the box's corner, clear of a long scene name
      svg('text', { x: mapBox.width - 2, y: -4, 'text-anchor': 'end', class: 'badge' }, g)
        .textContent = lock ? 'soft lock' : 'unseen';
    }
    const words = svg('text', { x: 4, y: mapBox.picture + 31 }, g);
    (s.words.match(/.{1,21}(\s|$)/g) || []).slice(0, 2).forEach((line, i) => {
      svg('tspan', { x: 4, dy: i ? 13 : 0 }, words).textContent = line.trim();
    });
    svg('title', {}, g).textContent = map.story + ':' + s.line + ': scene ' + s.scene + ' (a click opens its page)';
    g.onclick = () => {
      showPage(chapter, s.scene);
      if (s.line && !open.edited) openFile(map.story, s.line);
    };
  }
  box.append(drawing);
  window.studio.map = map;
}
panels.shown = showMap;
