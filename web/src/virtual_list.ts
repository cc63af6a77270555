// A list that draws only its visible rows, over @tanstack/virtual-core: the
// tree of the largest games has about 190,000 nodes, the list of differences
// may have as many lines.

import {
  Virtualizer,
  elementScroll,
  observeElementOffset,
  observeElementRect,
  type VirtualizerOptions,
} from '@tanstack/virtual-core';

export class VirtualList {
  private readonly virtualizer: Virtualizer<HTMLElement, HTMLElement>;
  private readonly options: VirtualizerOptions<HTMLElement, HTMLElement>;
  private readonly inner: HTMLElement;
  private rowHeight = 20;
  private cleanup: (() => void) | null = null;

  /// scroller: the element that scrolls; draw fills a row element for an index.
  constructor(
    private readonly scroller: HTMLElement,
    private readonly draw: (row: HTMLElement, index: number) => void,
  ) {
    this.inner = document.createElement('div');
    this.inner.className = 'virtual-inner';
    scroller.appendChild(this.inner);
    this.options = {
      count: 0,
      getScrollElement: () => this.scroller,
      estimateSize: () => this.rowHeight,
      overscan: 8,
      scrollToFn: elementScroll,
      observeElementRect,
      observeElementOffset,
      onChange: () => this.render(),
    };
    this.virtualizer = new Virtualizer(this.options);
    this.cleanup = this.virtualizer._didMount();
    this.virtualizer._willUpdate();
  }

  /// The height of one row in pixels (it changes with the zoom and the font).
  setRowHeight(height: number): void {
    if (height > 0 && Math.abs(height - this.rowHeight) > 0.01) {
      this.rowHeight = height;
      this.virtualizer.measure();
    }
  }

  get count(): number {
    return this.options.count;
  }

  setCount(count: number): void {
    this.options.count = count;
    this.virtualizer.setOptions({ ...this.options });
    this.virtualizer.measure();
    this.render();
  }

  scrollToIndex(index: number): void {
    if (index >= 0 && index < this.options.count) {
      this.virtualizer.scrollToIndex(index, { align: 'auto' });
      this.render();
    }
  }

  /// How many rows one page of the list shows.
  pageRows(): number {
    return Math.max(1, Math.floor(this.scroller.clientHeight / this.rowHeight) - 1);
  }

  /// Draws the rows in view anew.
  render(): void {
    this.virtualizer._willUpdate();
    const items = this.virtualizer.getVirtualItems();
    this.inner.style.height = `${this.virtualizer.getTotalSize()}px`;
    const rows = this.inner.children;
    for (let k = 0; k < items.length; ++k) {
      let row = rows[k] as HTMLElement | undefined;
      if (!row) {
        row = document.createElement('div');
        this.inner.appendChild(row);
      }
      row.style.transform = `translateY(${items[k].start}px)`;
      row.style.height = `${this.rowHeight}px`;
      this.draw(row, items[k].index);
    }
    while (this.inner.children.length > items.length) {
      this.inner.lastElementChild!.remove();
    }
  }

  dispose(): void {
    this.cleanup?.();
  }
}
