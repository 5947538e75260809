// Shows a search's expanded cells on the map in the order the search
// expanded them: played at a chosen speed, paused, stepped one cell at a
// time, or all at once. The search's result (the path, the ore) is drawn
// when the last cell has been shown.
//
// The speed is set from the search's size, so that any search plays in
// about PLAY_SECONDS, until the visitor moves the slider. Each frame draws
// the cells its time calls for in one chunk, so even the millions of cells
// of a search across a 4096 x 4096 map are all drawn.

const MOST_PER_FRAME = 400000; // cells added to the layer in one frame, so a frame never holds the page long
const PLAY_SECONDS = 7;
const MAX_SPEED = 1e7;

/** Cells per second for the speed slider's value 0..140: 1 to 10,000,000, evenly on a log scale. */
export function speedOf(value) {
  return Math.round(10 ** ((5 * Number(value)) / 100));
}

/** The slider's value for a speed. */
function valueOf(speed) {
  return Math.round((100 * Math.log10(Math.max(1, speed))) / 5);
}

/** The speed at which `count` cells play in about PLAY_SECONDS. */
export function autoSpeed(count) {
  return Math.min(MAX_SPEED, Math.max(1, Math.round(count / PLAY_SECONDS)));
}

export class SearchPlayer {
  /**
   * view: the MapView; ui: {box, play, step, replay, skip, speed, speedValue, speedAuto, expanded};
   * onChange(): called when what the player shows changed (for the page's other texts);
   * onDone(): called when a search's last cell has been shown.
   */
  constructor(view, ui, { onChange = () => {}, onDone = () => {} } = {}) {
    this.view = view;
    this.ui = ui;
    this.onChange = onChange;
    this.onDone = onDone;
    this.trace = null;     // {id, kind, cells (cell indexes y * width + x), count, total, width}
    this.result = null;    // what the view draws once every cell has been shown
    this.shown = 0;        // cells on the layer
    this.target = 0;       // cells to show when not playing (a reveal of everything runs over frames)
    this.playing = false;
    this.carry = 0;        // fractional cells owed by the clock
    this.lastTime = 0;
    this.frame = 0;
    this.chosenSpeed = speedOf(ui.speed.value); // cells a second, exact while set from a search's size
    this.available = false; // whether the module reports the order of its searches at all
    this.inView = true;     // whether the page shows the search's order (not another show of it)
    ui.play.addEventListener('click', () => (this.playing ? this.pause() : this.play()));
    ui.step.addEventListener('click', () => this.step());
    ui.replay.addEventListener('click', () => this.replay());
    ui.skip.addEventListener('click', () => this.skip());
    ui.speed.addEventListener('input', () => {
      ui.speedAuto.checked = false;
      this.chosenSpeed = speedOf(ui.speed.value);
      this.showSpeed();
    });
    ui.speedAuto.addEventListener('change', () => {
      if (ui.speedAuto.checked && this.trace) this.setSpeed(autoSpeed(this.count));
      this.showSpeed();
    });
    this.showSpeed();
  }

  get speed() { return this.chosenSpeed; }
  get count() { return this.trace?.count ?? 0; }
  get done() { return this.trace !== null && this.shown >= this.count; }

  setSpeed(speed) {
    this.chosenSpeed = speed;
    this.ui.speed.value = String(valueOf(speed));
    this.showSpeed();
  }

  showSpeed() {
    // Compact from 10,000 on ("1.7M cells/s"), so the line stays beside the slider.
    const speed = this.speed < 10000 ? this.speed.toLocaleString('en-US')
      : this.speed.toLocaleString('en-US', { notation: 'compact', maximumFractionDigits: 1 });
    this.ui.speedValue.dataset.speed = String(this.speed);
    let text = `${speed} cells/s`;
    if (this.trace) {
      const seconds = this.count / this.speed;
      text += seconds < 100 ? ` (${seconds < 10 ? seconds.toFixed(1) : seconds.toFixed(0)} s)` : ' (over a minute)';
    }
    this.ui.speedValue.textContent = text;
  }

  /**
   * No search to show: a new map, a search that did not ask for its order,
   * or a module without it (then the controls go).
   */
  clear() {
    this.stop();
    this.trace = null;
    this.result = null;
    this.shown = this.target = 0;
    this.ui.box.hidden = !this.available || !this.inView;
    this.view.clearExplored();
    this.view.showExtent = false;
    this.render();
  }

  /** Whether the search's order is what the page shows: its controls go while another show is on. */
  setInView(inView) {
    this.inView = inView;
    if (!inView) this.pause();
    this.ui.box.hidden = !this.available || !inView;
  }

  /**
   * A search's order arrived. With `animate` it plays from its first cell and
   * `result` waits for the last; without, every cell is shown at once (over
   * a few frames when there are very many) and the result is already drawn.
   */
  load({ id, kind, cells, total, width }, { animate, result }) {
    this.stop();
    this.trace = { id, kind, cells, count: cells.length, total, width };
    this.result = result;
    this.shown = 0;
    this.view.clearExplored();
    this.ui.box.hidden = !this.inView;
    if (this.ui.speedAuto.checked) this.setSpeed(autoSpeed(this.count));
    else this.showSpeed();
    if (this.count === 0) {
      // Nothing expanded (a goal in a wall, say): the answer at once.
      this.view.setResult(result);
      this.render();
      this.onDone(id);
      return;
    }
    if (animate) {
      this.view.setResult(null);
      this.play();
    } else {
      this.view.setResult(result);
      this.target = this.count;
      this.schedule();
    }
    this.render();
  }

  play() {
    if (!this.trace) return;
    if (this.done) this.rewind();
    this.playing = true;
    this.carry = 0;
    this.lastTime = performance.now();
    this.schedule();
    this.render();
  }

  pause() {
    this.playing = false;
    this.target = this.shown;
    this.render();
  }

  /** One more cell, paused. */
  step() {
    if (!this.trace) return;
    if (this.playing) this.pause();
    if (this.done) this.rewind();
    this.advanceTo(this.shown + 1, true);
    this.target = this.shown;
  }

  replay() {
    if (!this.trace) return;
    this.rewind();
    this.play();
  }

  /** Everything at once. */
  skip() {
    if (!this.trace) return;
    this.playing = false;
    this.target = this.count;
    this.schedule();
    this.render();
  }

  rewind() {
    this.stop();
    this.shown = this.target = 0;
    this.view.clearExplored();
    this.view.setResult(null);
  }

  stop() {
    this.playing = false;
    if (this.frame) cancelAnimationFrame(this.frame);
    this.frame = 0;
  }

  schedule() {
    if (!this.frame) this.frame = requestAnimationFrame((time) => this.tick(time));
  }

  tick(time) {
    this.frame = 0;
    if (!this.trace) return;
    let goal = this.target;
    if (this.playing) {
      const elapsed = Math.max(0, Math.min(250, time - this.lastTime));
      this.lastTime = time;
      this.carry += (elapsed / 1000) * this.speed;
      const whole = Math.floor(this.carry);
      this.carry -= whole;
      goal = Math.min(this.count, this.shown + whole);
      this.target = goal;
    }
    this.advanceTo(Math.min(goal, this.shown + MOST_PER_FRAME), this.playing);
    if (this.done) {
      this.playing = false;
      this.render();
    } else if (this.playing || this.shown < this.target) {
      this.schedule();
    }
  }

  advanceTo(next, markCurrent) {
    next = Math.min(next, this.count);
    const wasDone = this.done;
    if (next > this.shown) {
      this.view.addExplored(this.trace.cells, this.shown, next, { current: markCurrent && next < this.count, count: this.count });
      this.shown = next;
    }
    this.view.showExtent = !this.done;
    if (this.done) {
      this.view.current = null;
      this.view.setResult(this.result);
    }
    this.render();
    if (this.done && !wasDone) this.onDone(this.trace.id);
  }

  /** The cell shown last, as [x, y]. */
  lastCell() {
    const c = this.trace.cells[this.shown - 1];
    return [c % this.trace.width, Math.floor(c / this.trace.width)];
  }

  render() {
    const ui = this.ui;
    ui.play.textContent = this.playing ? '❚❚ Pause' : '▶ Play';
    ui.play.setAttribute('aria-label', this.playing ? 'Pause' : 'Play the search');
    const trace = this.trace;
    for (const button of [ui.play, ui.step, ui.replay, ui.skip]) button.disabled = !trace;
    if (!trace) {
      ui.expanded.textContent = 'Find path and Find ore play their search here, cell by cell.';
      delete ui.expanded.dataset.shown;
      delete ui.expanded.dataset.count;
      delete ui.expanded.dataset.total;
      delete ui.expanded.dataset.id;
      this.onChange();
      return;
    }
    const n = (v) => v.toLocaleString('en-US');
    const what = trace.kind === 'path' ? 'path search' : 'ore search';
    let text;
    if (this.done) {
      text = `The ${what} went through ${n(trace.total)} cells.`;
      if (trace.count < trace.total) text += ` The first ${n(trace.count)} are shown.`;
    } else {
      const [x, y] = this.shown > 0 ? this.lastCell() : [];
      text = `Searched ${n(this.shown)} of ${n(trace.total)} cells${this.shown > 0 ? `, the newest at (${x}, ${y})` : ''}.`;
    }
    ui.expanded.textContent = text;
    ui.expanded.dataset.shown = String(this.shown);
    ui.expanded.dataset.count = String(trace.count);
    ui.expanded.dataset.total = String(trace.total);
    ui.expanded.dataset.id = String(trace.id);
    ui.expanded.dataset.playing = String(this.playing);
    this.onChange();
  }
}
