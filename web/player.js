// Shows a search's expanded cells on the map in the order the search
// expanded them: played at a chosen speed, paused, stepped one cell at a
// time, or all at once. The search's result (the path, the ore) is drawn
// when the last cell has been shown.

const MOST_PER_FRAME = 250000; // cells added to the layer in one frame, so a long trace never holds the page

/** Cells per second for the speed slider's value 0..100: 1 to 100,000, evenly on a log scale. */
export function speedOf(value) {
  return Math.round(10 ** ((5 * Number(value)) / 100));
}

export class SearchPlayer {
  /**
   * view: the MapView; ui: {box, play, step, replay, skip, speed, speedValue, expanded};
   * onChange(): called when what the player shows changed (for the page's other texts).
   */
  constructor(view, ui, onChange = () => {}) {
    this.view = view;
    this.ui = ui;
    this.onChange = onChange;
    this.trace = null;     // {id, kind, expanded (x, y pairs), count, total}
    this.result = null;    // what the view draws once every cell has been shown
    this.shown = 0;        // cells on the layer
    this.target = 0;       // cells to show when not playing (a reveal of everything runs over frames)
    this.playing = false;
    this.carry = 0;        // fractional cells owed by the clock
    this.lastTime = 0;
    this.frame = 0;
    this.available = false; // whether the module reports the order of its searches at all
    ui.play.addEventListener('click', () => (this.playing ? this.pause() : this.play()));
    ui.step.addEventListener('click', () => this.step());
    ui.replay.addEventListener('click', () => this.replay());
    ui.skip.addEventListener('click', () => this.skip());
    ui.speed.addEventListener('input', () => this.showSpeed());
    this.showSpeed();
  }

  get speed() { return speedOf(this.ui.speed.value); }
  get count() { return this.trace?.count ?? 0; }
  get done() { return this.trace !== null && this.shown >= this.count; }

  showSpeed() {
    this.ui.speedValue.textContent = `${this.speed.toLocaleString('en-US')} cells/s`;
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
    this.ui.box.hidden = !this.available;
    this.view.clearExplored();
    this.render();
  }

  /**
   * A search's order arrived. With `animate` it plays from its first cell and
   * `result` waits for the last; without, every cell is shown at once (over
   * a few frames when there are very many) and the result is already drawn.
   */
  load({ id, kind, expanded, total }, { animate, result }) {
    this.stop();
    this.trace = { id, kind, expanded, count: expanded.length / 2, total };
    this.result = result;
    this.shown = 0;
    this.view.clearExplored();
    this.ui.box.hidden = false;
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
    if (next > this.shown) {
      this.view.addExplored(this.trace.expanded, this.shown, next,
        { current: markCurrent && next < this.count, count: this.count });
      this.shown = next;
    }
    if (this.done) {
      this.view.current = null;
      this.view.setResult(this.result);
    }
    this.render();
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
      delete ui.expanded.dataset.total;
      delete ui.expanded.dataset.id;
      return;
    }
    const n = (v) => v.toLocaleString('en-US');
    const what = trace.kind === 'path' ? 'path search' : 'ore search';
    let text;
    if (this.done) {
      text = `The ${what} expanded ${n(trace.total)} cells.`;
      if (trace.count < trace.total) text += ` The first ${n(trace.count)} are shown.`;
    } else {
      const at = this.shown > 0
        ? `, the last at (${trace.expanded[2 * this.shown - 2]}, ${trace.expanded[2 * this.shown - 1]})` : '';
      text = `Expanded ${n(this.shown)} of ${n(trace.total)} cells${at}.`;
    }
    ui.expanded.textContent = text;
    ui.expanded.dataset.shown = String(this.shown);
    ui.expanded.dataset.total = String(trace.total);
    ui.expanded.dataset.id = String(trace.id);
    this.onChange();
  }
}
