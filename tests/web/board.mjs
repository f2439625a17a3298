// The classic board as the tests plan moves on it: the waiting pieces' shapes read off the node
// tree (the blocks under each tray slot), the fit and clear rules, and a chooser that works
// towards a cleared line.

// The shape of the piece in tray slot posIndex: rows top to bottom, 1 for a block.
export function shapeInSlot(nodes, posIndex) {
  const slot = findNode(nodes, (n) => n.name === `WidgetPosition${posIndex}`);
  const body = slot && findNode(slot.children || [], (n) => n.name === 'StaticChild');
  const blocks = body?.children || [];
  if (blocks.length === 0) throw new Error(`no blocks under tray slot ${posIndex}`);
  const step = blocks[0].rect[2];
  const xs = blocks.map((b) => b.rect[0]), ys = blocks.map((b) => b.rect[1]);
  const left = Math.min(...xs), top = Math.max(...ys);
  const cells = blocks.map((b) => [Math.round((top - b.rect[1]) / step), Math.round((b.rect[0] - left) / step)]);
  const rows = Math.max(...cells.map((c) => c[0])) + 1, columns = Math.max(...cells.map((c) => c[1])) + 1;
  const shape = Array.from({ length: rows }, () => new Array(columns).fill(0));
  for (const [r, c] of cells) shape[r][c] = 1;
  return shape;
}

export function findNode(list, predicate) {
  for (const node of list) {
    if (predicate(node)) return node;
    const inner = findNode(node.children || [], predicate);
    if (inner) return inner;
  }
  return null;
}

// The cells a shape covers with its centre cell (rows / 2, columns / 2) on (row, column).
function covered(shape, row, column) {
  const cy = Math.floor(shape.length / 2), cx = Math.floor(shape[0].length / 2);
  const out = [];
  shape.forEach((line, i) => line.forEach((v, j) => v && out.push([row + i - cy, column + j - cx])));
  return out;
}

export function fits(full, width, shape, row, column) {
  return covered(shape, row, column).every(
    ([r, c]) => r >= 0 && c >= 0 && r < width && c < width && !full[r * width + c],
  );
}

// The board after the drop, with every full row and column emptied, and how many lines went.
export function place(full, width, shape, row, column) {
  const after = full.slice();
  for (const [r, c] of covered(shape, row, column)) after[r * width + c] = 1;
  const rows = [], columns = [];
  for (let i = 0; i < width; ++i) {
    let rowFull = true, columnFull = true;
    for (let j = 0; j < width; ++j) {
      rowFull &&= !!after[i * width + j];
      columnFull &&= !!after[j * width + i];
    }
    if (rowFull) rows.push(i);
    if (columnFull) columns.push(i);
  }
  for (const r of rows) for (let c = 0; c < width; ++c) after[r * width + c] = 0;
  for (const c of columns) for (let r = 0; r < width; ++r) after[r * width + c] = 0;
  return { full: after, lines: rows.length + columns.length, blocks: covered(shape, row, column).length };
}

// The move that clears the most lines; without a clear, the one that leaves some row or column
// fullest, so a few moves on an empty board make a line.
export function chooseMove(full, width, pieces) {
  let best = null;
  for (const piece of pieces) {
    for (let row = 0; row < width; ++row) {
      for (let column = 0; column < width; ++column) {
        if (!fits(full, width, piece.shape, row, column)) continue;
        const outcome = place(full, width, piece.shape, row, column);
        let fullest = 0;
        for (let i = 0; i < width; ++i) {
          let inRow = 0, inColumn = 0;
          for (let j = 0; j < width; ++j) {
            inRow += outcome.full[i * width + j] ? 1 : 0;
            inColumn += outcome.full[j * width + i] ? 1 : 0;
          }
          fullest = Math.max(fullest, inRow, inColumn);
        }
        const key = outcome.lines * 100 + fullest;
        if (!best || key > best.key) best = { key, piece, row, column, outcome };
      }
    }
  }
  return best;
}

// The waiting pieces of the snapshot's classic game with their shapes.
export async function waitingPieces(game, classic) {
  const nodes = await game.nodes();
  return classic.widgets
    .map((w, index) => ({ ...w, index }))
    .filter((w) => w.active)
    .map((w) => ({ ...w, shape: shapeInSlot(nodes, w.posIndex) }));
}

// Plays the chosen move with a finger and waits for the piece to be placed (the score counts
// its blocks at once); returns the move and the snapshots before and after.
export async function playMove(game) {
  const before = await game.waitForTray();
  const { classic } = before;
  const width = classic.levelWidth;
  const full = classic.cells.map((v) => (v ? 1 : 0));
  const move = chooseMove(full, width, await waitingPieces(game, classic));
  if (!move) throw new Error(`no waiting piece fits: ${JSON.stringify(classic)}`);
  await game.dragPiece(move.piece, classic.cellCentres[move.row * width + move.column]);
  const after = await game.waitFor((s) => s.classic && s.classic.score !== classic.score, 'the piece placed');
  return { move, before, after };
}
