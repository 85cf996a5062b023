'use strict';
// The findings of the last build and of its explorer marked where they are in the source open in the
// editor (studio_page.html, whose names this script shares): a mark in the gutter at the line, the
// line or its character underlined and the message written after it, on a layer under the editor's
// text that follows its scrolling. Hovering a marked line shows its messages; a click on a gutter
// mark selects the line. The marks are drawn again after every build, and as the text is typed, at the
// lines the build gave.

// "FILE:LINE[:COLUMN]: TEXT", as the build tells a problem.
const placed = /^([^:\n]+):(\d+)(?::(\d+))?: ([\s\S]*)$/;

// The findings at a file's lines: [{line, column (0: the whole line), text, note}], by line.
function findingsIn(path) {
  const at = new Map();
  const add = (f) => at.set(f.line, [...(at.get(f.line) || []), f]);
  const build = lastBuild && lastBuild.build;
  if (!build || !path) return at;
  for (const problem of build.problems || []) {
    const p = placed.exec(problem);
    if (!p || p[1] !== path) continue;
    // The kit names the file again in full after its line: once is enough beside it.
    const again = p[4].indexOf('/' + path + ': ');
    const text = again >= 0 && !/\s/.test(p[4].slice(0, again)) ? p[4].slice(again + path.length + 3) : p[4];
    add({ line: Number(p[2]), column: Number(p[3] || 0), text, note: false });
  }
  // The explorer's, unless the build tells the same at the line (a soft lock is a problem of both).
  for (const f of build.findings || []) {
    if (f.file !== path || !(f.line > 0) || (at.get(f.line) || []).some((g) => g.text.includes(f.text))) continue;
    add({ line: f.line, column: 0, text: 'explorer: ' + f.kind + ': ' + f.text, note: f.note });
  }
  return at;
}

const editorMarks = { at: new Map(), frame: 0 };

function drawLineMarks() {
  editorMarks.frame = 0;
  const area = $('text'), layer = $('lines'), gutter = $('gutter');
  const at = findingsIn(open.path);
  editorMarks.at = at;
  layer.replaceChildren();
  const rail = document.createElement('div');
  gutter.replaceChildren(rail);
  const height = parseFloat(getComputedStyle(area).lineHeight);
  const top = parseFloat(getComputedStyle(area).paddingTop);
  const marks = [];
  // The whole text (the layer scrolls as far as the editor), the lines between marks as one run.
  const lines = at.size ? area.value.split('\n') : [];
  let plain = '';
  lines.forEach((line, i) => {
    const found = at.get(i + 1);
    if (!found) return (plain += line + '\n');
    layer.append(plain);
    plain = '';
    const note = found.every((f) => f.note);
    const characters = Array.from(line);
    const column = Math.min(...found.map((f) => f.column || Infinity));
    const span = Object.assign(document.createElement('span'), { className: 'found' + (note ? ' note' : '') });
    span.dataset.line = i + 1;
    if (column !== Infinity && column <= characters.length) {
      const character = Object.assign(document.createElement('span'), { className: 'at',
                                      textContent: characters[column - 1] });
      character.dataset.column = column;
      span.append(characters.slice(0, column - 1).join(''), character, characters.slice(column).join(''));
    } else {
      span.append(line || ' ');
    }
    const message = Object.assign(document.createElement('span'), { className: 'message' + (note ? ' note' : ''),
                                  textContent: '    \u25c2 ' + found.map((f) => f.text).join('; ') });
    layer.append(span, message, '\n');
    const mark = Object.assign(document.createElement('div'), { className: note ? 'note' : '',
                               textContent: found.length > 1 ? String(found.length) : '!',
                               title: found.map((f) => open.path + ':' + f.line + (f.column ? ':' + f.column : '') +
                                                       ': ' + f.text).join('\n') });
    mark.dataset.line = i + 1;
    mark.style.top = top + i * height + 'px';
    mark.style.height = height + 'px';
    mark.onclick = () => selectLine(i + 1);
    rail.append(mark);
    marks.push({ line: i + 1, column: column === Infinity ? 0 : column, texts: found.map((f) => f.text) });
  });
  layer.append(plain);
  followLineMarks();
  window.studio.marked = { path: open.path, generation: lastBuild ? lastBuild.generation : 0, marks,
                           at: performance.now() };
}

function followLineMarks() {
  const area = $('text');
  $('lines').scrollTop = area.scrollTop;
  $('lines').scrollLeft = area.scrollLeft;
  $('gutter').firstChild?.style.setProperty('transform', 'translateY(' + -area.scrollTop + 'px)');
}

// The messages of the line under the pointer, as the editor's tooltip.
function hoverLineMarks(e) {
  const area = $('text');
  const style = getComputedStyle(area);
  const line = Math.floor((e.offsetY - parseFloat(style.paddingTop) + area.scrollTop) / parseFloat(style.lineHeight)) + 1;
  const found = editorMarks.at.get(line);
  const title = found ? found.map((f) => f.text).join('\n') : '';
  if (area.title !== title) area.title = title;
}

panels.marks = drawLineMarks;
$('text').addEventListener('input', () => {
  if (!editorMarks.frame) editorMarks.frame = requestAnimationFrame(drawLineMarks);
});
$('text').addEventListener('scroll', followLineMarks);
$('text').addEventListener('mousemove', hoverLineMarks);
if (lastBuild) drawLineMarks();
