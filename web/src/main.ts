// Kestrion in the browser: the desktop editor's document on a page. The game
// is opened from the user's disk, edited in the WebAssembly core and saved
// back; no byte leaves the machine.

import {
  loadCore,
  type DifferenceLine,
  type EditResult,
  type NodeInfo,
  type OpenResult,
  type RowInfo,
  type SaveResult,
  type Session,
} from './core';
import { browserLanguage, setTextLanguage, t, type Language, type TextKey } from './texts';
import { VirtualList } from './virtual_list';

const LanguageKey = 'kestrion.language';

// The File System Access API where the browser has it (a save that writes to
// the same file again); a download where it has none.
interface WritableFile {
  write(data: Uint8Array): Promise<void>;
  close(): Promise<void>;
}
interface FileHandle {
  name: string;
  createWritable(): Promise<WritableFile>;
}
type SavePicker = (options: {
  suggestedName?: string;
  types?: { description: string; accept: Record<string, string[]> }[];
}) => Promise<FileHandle>;

function element<T extends HTMLElement>(id: string): T {
  return document.getElementById(id) as T;
}

class Page {
  private session!: Session;
  private fileName = '';
  private fromHex = false;
  private saveHandle: FileHandle | null = null;
  private compareName = '';

  // The tree: the visible nodes in order, those whose branch is open, and the
  // nodes' texts as the core last gave them.
  private visible: number[] = [];
  private readonly expanded = new Set<number>();
  private readonly infos = new Map<number, NodeInfo>();
  private selected = -1;
  private filterText: string | null = null;

  private rows: RowInfo[] = [];
  private selectedRow = -1;
  private differences: DifferenceLine[] = [];
  private selectedDifference = -1;

  private tree!: VirtualList;
  private differenceList!: VirtualList;
  private filterTimer = 0;

  async start(): Promise<void> {
    this.session = await loadCore();
    this.tree = new VirtualList(element('tree'), (row, index) => this.drawNode(row, index));
    this.differenceList = new VirtualList(element('difference-list'), (row, index) =>
      this.drawDifference(row, index),
    );
    this.measureRows();
    new ResizeObserver(() => this.measureRows()).observe(element('tree'));
    this.bindCommands();
    this.bindKeys();
    this.setLanguage(this.storedLanguage(), false);
    window.addEventListener('beforeunload', (event) => {
      if (this.session.modified()) {
        event.preventDefault();
        event.returnValue = '';
      }
    });
    document.body.dataset.ready = 'true';
  }

  // -------------------------------------------------------------------------
  // Language

  private storedLanguage(): Language {
    try {
      const stored = localStorage.getItem(LanguageKey);
      if (stored === 'de' || stored === 'en') {
        return stored;
      }
    } catch {
      // no storage (a page from disk in some browsers): the browser decides
    }
    return browserLanguage(navigator.languages ?? [navigator.language]);
  }

  private setLanguage(language: Language, remember: boolean): void {
    if (remember) {
      try {
        localStorage.setItem(LanguageKey, language);
      } catch {
        // not remembered, but switched
      }
    }
    setTextLanguage(language);
    this.session.setLanguage(language);
    document.documentElement.lang = language;
    element<HTMLSelectElement>('language').value = language;
    for (const node of document.querySelectorAll<HTMLElement>('[data-t]')) {
      node.textContent = t(node.dataset.t as TextKey);
    }
    for (const node of document.querySelectorAll<HTMLElement>('[data-title]')) {
      node.title = t(node.dataset.title as TextKey);
    }
    this.infos.clear();
    if (this.session.comparing()) {
      this.differences = parse<DifferenceLine[]>(this.session.differences());
    }
    this.refreshAll();
  }

  // -------------------------------------------------------------------------
  // Commands

  private bindCommands(): void {
    const openInput = element<HTMLInputElement>('open-input');
    const compareInput = element<HTMLInputElement>('compare-input');
    element('cmd-open').addEventListener('click', () => openInput.click());
    openInput.addEventListener('change', () => {
      const file = openInput.files?.[0];
      openInput.value = '';
      if (file) {
        void this.openFile(file);
      }
    });
    element('cmd-compare').addEventListener('click', () => compareInput.click());
    compareInput.addEventListener('change', () => {
      const file = compareInput.files?.[0];
      compareInput.value = '';
      if (file) {
        void this.compareWith(file);
      }
    });
    element('cmd-save').addEventListener('click', () => void this.save(false));
    element('cmd-save-as').addEventListener('click', () => void this.save(true));
    element('cmd-save-hex').addEventListener('click', () => void this.saveHex());
    element('cmd-end-compare').addEventListener('click', () => this.endComparison());
    element('cmd-undo').addEventListener('click', () => this.undo());
    element('cmd-redo').addEventListener('click', () => this.redo());
    element('cmd-find').addEventListener('click', () => this.showFindBar());
    element<HTMLSelectElement>('language').addEventListener('change', (event) => {
      this.setLanguage((event.target as HTMLSelectElement).value as Language, true);
    });

    const findText = element<HTMLInputElement>('find-text');
    findText.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') {
        event.preventDefault();
        this.findNext(!event.shiftKey);
      } else if (event.key === 'Escape') {
        event.preventDefault();
        this.hideFindBar();
      }
    });
    findText.addEventListener('input', () => this.filterSoon());
    element('find-next').addEventListener('click', () => this.findNext(true));
    element('find-previous').addEventListener('click', () => this.findNext(false));
    element('find-close').addEventListener('click', () => this.hideFindBar());
    element<HTMLInputElement>('find-only').addEventListener('change', () => this.applyFilter());

    // Drop a file anywhere on the page to open it.
    document.addEventListener('dragover', (event) => {
      event.preventDefault();
    });
    document.addEventListener('drop', (event) => {
      event.preventDefault();
      const file = event.dataTransfer?.files?.[0];
      if (file) {
        void this.openFile(file);
      }
    });

    const treeElement = element('tree');
    onRow(treeElement, 'click', 'index', (index, event) => {
      if ((event.target as HTMLElement).classList.contains('toggle')) {
        this.toggle(index);
      }
      this.select(this.visible[index]);
    });
    onRow(treeElement, 'dblclick', 'index', (index) => this.toggle(index));
    treeElement.addEventListener('keydown', (event) => this.treeKey(event));

    const properties = element('properties');
    onRow(properties, 'click', 'row', (k) => this.selectRow(k));
    onRow(properties, 'dblclick', 'row', (k) => {
      this.selectRow(k);
      void this.editRow(this.selectedRow);
    });
    properties.addEventListener('keydown', (event) => this.propertiesKey(event));

    const differences = element('difference-list');
    onRow(differences, 'click', 'index', (index) => this.activateDifference(index));
    differences.addEventListener('keydown', (event) => {
      const count = this.differences.length;
      if (count === 0) {
        return;
      }
      let next = this.selectedDifference;
      if (event.key === 'ArrowDown') {
        next = Math.min(count - 1, next + 1);
      } else if (event.key === 'ArrowUp') {
        next = Math.max(0, next - 1);
      } else if (event.key === 'Enter') {
        this.activateDifference(Math.max(0, next));
        event.preventDefault();
        return;
      } else {
        return;
      }
      event.preventDefault();
      this.selectedDifference = next;
      this.differenceList.scrollToIndex(next);
      this.differenceList.render();
    });
  }

  private bindKeys(): void {
    document.addEventListener('keydown', (event) => {
      const inDialog = document.querySelector('dialog[open]') !== null;
      if (inDialog) {
        return;
      }
      const inField = event.target instanceof HTMLInputElement;
      const control = event.ctrlKey || event.metaKey;
      const key = event.key.toLowerCase();
      if (control && key === 'o') {
        event.preventDefault();
        element<HTMLInputElement>('open-input').click();
      } else if (control && key === 's') {
        event.preventDefault();
        void this.save(event.shiftKey);
      } else if (control && key === 'f') {
        event.preventDefault();
        this.showFindBar();
      } else if (control && key === 'z' && !inField) {
        event.preventDefault();
        if (event.shiftKey) {
          this.redo();
        } else {
          this.undo();
        }
      } else if (control && key === 'y' && !inField) {
        event.preventDefault();
        this.redo();
      } else if (event.key === 'F3') {
        event.preventDefault();
        this.findNext(!event.shiftKey);
      } else if (event.key === 'Escape' && !element('findbar').hidden) {
        event.preventDefault();
        this.hideFindBar();
      }
    });
  }

  // -------------------------------------------------------------------------
  // Open

  private async openFile(file: File): Promise<void> {
    // Marks for bench/web_bench.mjs: from the file chosen to the painted tree.
    performance.mark('kestrion-open-start');
    const result = await this.readGame(file, (bytes, version) =>
      this.session.open(bytes, file.name, version),
    );
    if (!result) {
      return;
    }
    this.fileName = file.name;
    this.fromHex = result.fromHex === true;
    this.saveHandle = null;
    this.compareName = '';
    this.differences = [];
    this.filterText = null;
    element<HTMLInputElement>('find-only').checked = false;
    this.infos.clear();
    this.expanded.clear();
    this.visible = [0];
    this.selected = -1;
    this.toggle(0);
    this.select(0);
    this.refreshAll();
    element('tree').focus();
    requestAnimationFrame(() => setTimeout(() => performance.mark('kestrion-tree-painted'), 0));
  }

  // Reads a file into the core (read: open or compare, with the version for
  // a file whose version is unknown, 0 to ask) as "Öffnen..." does: the
  // unknown version asks for one, the model's messages and the refusal are
  // shown. Null when the file was refused.
  private async readGame(
    file: File,
    read: (bytes: Uint8Array, version: number) => string,
  ): Promise<OpenResult | null> {
    const bytes = new Uint8Array(await file.arrayBuffer());
    document.body.classList.add('busy');
    await nextFrame();
    let result = parse<OpenResult>(read(bytes, 0));
    document.body.classList.remove('busy');
    if (!result.ok && result.needVersion) {
      await this.showMessages(result.messages);
      const version = await this.askVersion();
      if (version === null) {
        await this.showError(result.error ?? '');
        return null;
      }
      result = parse<OpenResult>(read(bytes, version));
    }
    await this.showMessages(result.messages);
    if (!result.ok) {
      await this.showError(result.error ?? '');
      return null;
    }
    return result;
  }

  // -------------------------------------------------------------------------
  // Save

  private async save(asNew: boolean): Promise<void> {
    if (!this.session.hasGame()) {
      return;
    }
    if (!asNew && (!this.session.modified() || this.fromHex)) {
      return;
    }
    let handle = asNew ? null : this.saveHandle;
    const picker = (window as unknown as { showSaveFilePicker?: SavePicker }).showSaveFilePicker;
    if (!handle && picker) {
      try {
        handle = await picker({ suggestedName: this.fileName || 'Spiel.sav' });
      } catch {
        return; // the user cancelled
      }
    }
    performance.mark('kestrion-save-start');
    const result = this.session.save(false, handle?.name ?? (this.fileName || 'Spiel.sav'));
    performance.mark('kestrion-save-end');
    if (!result.ok || !result.bytes) {
      await this.showError(joinLines(result.error, t('saveFailed')));
      return;
    }
    if (!(await this.writeOut(handle, result, this.fileName || 'Spiel.sav'))) {
      this.session.saveFailed();
      this.refreshState();
      return;
    }
    this.saveHandle = handle;
    if (handle) {
      this.fileName = handle.name;
    }
    this.fromHex = false;
    this.refreshState();
  }

  private async saveHex(): Promise<void> {
    if (!this.session.hasGame()) {
      return;
    }
    const name = this.fromHex ? this.fileName : this.fileName.replace(/\.[^.]*$/, '') + '.txt';
    let handle: FileHandle | null = null;
    const picker = (window as unknown as { showSaveFilePicker?: SavePicker }).showSaveFilePicker;
    if (picker) {
      try {
        handle = await picker({ suggestedName: name });
      } catch {
        return;
      }
    }
    const result = this.session.save(true, handle?.name ?? name);
    if (!result.ok || !result.bytes) {
      await this.showError(joinLines(result.error, t('saveFailed')));
      return;
    }
    await this.writeOut(handle, result, name);
  }

  // Writes the bytes to the file the user chose, or offers them as a download.
  private async writeOut(handle: FileHandle | null, result: SaveResult, name: string): Promise<boolean> {
    const bytes = result.bytes!;
    if (handle) {
      try {
        const writable = await handle.createWritable();
        await writable.write(bytes);
        await writable.close();
        return true;
      } catch (error) {
        await this.showError(joinLines(String((error as Error).message ?? error), t('saveFailed')));
        return false;
      }
    }
    const url = URL.createObjectURL(new Blob([bytes as Uint8Array<ArrayBuffer>], { type: 'application/octet-stream' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60_000);
    return true;
  }

  // -------------------------------------------------------------------------
  // Undo, redo

  private undo(): void {
    if (this.session.undo()) {
      this.afterChange();
    }
  }

  private redo(): void {
    if (this.session.redo()) {
      this.afterChange();
    }
  }

  private afterChange(): void {
    this.infos.clear();
    if (this.session.comparing()) {
      this.differences = parse<DifferenceLine[]>(this.session.differences());
    }
    this.refreshAll();
  }

  // -------------------------------------------------------------------------
  // The tree

  private info(id: number): NodeInfo {
    let found = this.infos.get(id);
    if (!found) {
      found = parse<NodeInfo>(this.session.node(id));
      this.infos.set(id, found);
    }
    return found;
  }

  private childrenOf(id: number): number[] {
    const children = parse<NodeInfo[]>(this.session.children(id));
    for (const child of children) {
      this.infos.set(child.id, child);
    }
    return children.map((child) => child.id);
  }

  private toggle(index: number): void {
    if (this.filterText !== null) {
      return; // the filter shows every branch it keeps
    }
    const id = this.visible[index];
    if (id === undefined || this.info(id).children === 0) {
      return;
    }
    if (this.expanded.has(id)) {
      this.collapse(index);
    } else {
      this.expand(index);
    }
  }

  private expand(index: number): void {
    const id = this.visible[index];
    if (this.expanded.has(id)) {
      return;
    }
    this.expanded.add(id);
    // Children of children that were open before are shown again.
    const shown: number[] = [];
    const add = (parent: number) => {
      for (const child of this.childrenOf(parent)) {
        shown.push(child);
        if (this.expanded.has(child)) {
          add(child);
        }
      }
    };
    add(id);
    this.visible.splice(index + 1, 0, ...shown);
    this.tree.setCount(this.visible.length);
  }

  private collapse(index: number): void {
    const id = this.visible[index];
    this.expanded.delete(id);
    const depth = this.info(id).depth;
    let end = index + 1;
    while (end < this.visible.length && this.info(this.visible[end]).depth > depth) {
      ++end;
    }
    this.visible.splice(index + 1, end - index - 1);
    this.tree.setCount(this.visible.length);
  }

  // Opens the branches down to a node and returns its index in the list.
  private reveal(id: number): number {
    let index = this.visible.indexOf(id);
    if (index >= 0 || this.filterText !== null) {
      return index;
    }
    const chain: number[] = [];
    for (let up = this.session.parent(id); up >= 0; up = this.session.parent(up)) {
      chain.unshift(up);
    }
    for (const ancestor of chain) {
      const at = this.visible.indexOf(ancestor);
      if (at >= 0 && !this.expanded.has(ancestor)) {
        this.expand(at);
      }
    }
    index = this.visible.indexOf(id);
    return index;
  }

  private select(id: number, row = -1): void {
    if (id < 0) {
      return;
    }
    const changed = id !== this.selected;
    this.selected = id;
    const index = this.reveal(id);
    this.tree.scrollToIndex(index);
    this.tree.render();
    element('status-path').textContent = this.session.path(id);
    if (changed) {
      this.selectedRow = row;
      this.showRows();
    } else if (row >= 0) {
      this.selectRow(row);
    }
  }

  private drawNode(row: HTMLElement, index: number): void {
    const id = this.visible[index];
    const info = this.info(id);
    row.className = 'node';
    row.dataset.index = String(index);
    row.setAttribute('role', 'treeitem');
    row.setAttribute('aria-level', String(info.depth + 1));
    row.setAttribute('aria-selected', String(id === this.selected));
    if (info.children > 0) {
      row.setAttribute('aria-expanded', String(this.filterText !== null || this.expanded.has(id)));
    } else {
      row.removeAttribute('aria-expanded');
    }
    row.id = id === this.selected ? 'tree-current' : '';
    row.classList.toggle('selected', id === this.selected);
    row.classList.toggle('differs', info.mark !== 0);
    row.classList.toggle('only-here', info.mark === 2);
    row.style.paddingLeft = `${0.3 + info.depth * 1.1}em`;
    const open = this.filterText !== null || this.expanded.has(id);
    const toggle = info.children > 0 ? (open ? '▾' : '▸') : '';
    row.innerHTML = '';
    const mark = document.createElement('span');
    mark.className = 'toggle';
    mark.textContent = toggle;
    const caption = document.createElement('span');
    caption.className = 'caption';
    caption.textContent = info.caption;
    row.title = info.caption;
    row.append(mark, caption);
  }

  private treeKey(event: KeyboardEvent): void {
    if (this.visible.length === 0) {
      return;
    }
    const index = Math.max(0, this.visible.indexOf(this.selected));
    let next = -1;
    switch (event.key) {
      case 'ArrowDown':
        next = Math.min(this.visible.length - 1, index + 1);
        break;
      case 'ArrowUp':
        next = Math.max(0, index - 1);
        break;
      case 'PageDown':
        next = Math.min(this.visible.length - 1, index + this.tree.pageRows());
        break;
      case 'PageUp':
        next = Math.max(0, index - this.tree.pageRows());
        break;
      case 'Home':
        next = 0;
        break;
      case 'End':
        next = this.visible.length - 1;
        break;
      case 'ArrowRight': {
        const id = this.visible[index];
        if (this.info(id).children > 0) {
          if (this.filterText === null && !this.expanded.has(id)) {
            this.expand(index);
            this.tree.render();
          } else {
            next = index + 1;
          }
        }
        break;
      }
      case 'ArrowLeft': {
        const id = this.visible[index];
        if (this.filterText === null && this.expanded.has(id)) {
          this.collapse(index);
          this.tree.render();
        } else {
          const parent = this.session.parent(id);
          if (parent >= 0) {
            next = this.visible.indexOf(parent);
          }
        }
        break;
      }
      case 'Enter': {
        // Enter goes to the property list, where Enter edits.
        const rows = element('properties');
        if (this.rows.length > 0) {
          if (this.selectedRow < 0) {
            this.selectRow(0);
          }
          rows.focus();
        }
        break;
      }
      default:
        return;
    }
    event.preventDefault();
    if (next >= 0) {
      this.select(this.visible[next]);
    }
  }

  // -------------------------------------------------------------------------
  // Find

  private showFindBar(): void {
    const bar = element('findbar');
    bar.hidden = false;
    const field = element<HTMLInputElement>('find-text');
    field.focus();
    field.select();
  }

  private hideFindBar(): void {
    element('findbar').hidden = true;
    if (this.filterText !== null) {
      element<HTMLInputElement>('find-only').checked = false;
      this.applyFilter();
    }
    element('tree').focus();
  }

  private findNext(forward: boolean): void {
    const text = element<HTMLInputElement>('find-text').value;
    if (text === '') {
      this.showFindBar();
      return;
    }
    if (!this.session.hasGame()) {
      return;
    }
    performance.mark('kestrion-find-start');
    const found = this.session.find(text, this.selected, forward);
    performance.mark('kestrion-find-end');
    if (found < 0) {
      this.note(t('notFound'));
      return;
    }
    this.note('');
    this.select(found);
  }

  private filterSoon(): void {
    if (!element<HTMLInputElement>('find-only').checked) {
      return;
    }
    clearTimeout(this.filterTimer);
    this.filterTimer = window.setTimeout(() => this.applyFilter(), 150);
  }

  private applyFilter(): void {
    if (!this.session.hasGame()) {
      return;
    }
    const on = element<HTMLInputElement>('find-only').checked;
    const text = element<HTMLInputElement>('find-text').value;
    if (on) {
      this.filterText = text;
      this.visible = Array.from(this.session.matches(text));
    } else {
      this.filterText = null;
      this.visible = [0];
      const open = [...this.expanded];
      this.expanded.clear();
      // Every branch that was open is open again.
      const reopen = (index: number) => {
        const id = this.visible[index];
        if (open.includes(id)) {
          this.expandPlain(index, new Set(open));
        }
      };
      reopen(0);
    }
    this.tree.setCount(this.visible.length);
    if (this.selected >= 0) {
      const index = this.visible.indexOf(this.selected);
      if (index >= 0) {
        this.tree.scrollToIndex(index);
      } else if (!on) {
        this.select(this.selected);
      }
    }
    this.tree.render();
  }

  private expandPlain(index: number, open: Set<number>): void {
    this.expanded.clear();
    for (const id of open) {
      this.expanded.add(id);
    }
    this.expanded.delete(this.visible[index]);
    this.expand(index);
  }

  // -------------------------------------------------------------------------
  // The property list

  private showRows(): void {
    this.rows = this.selected >= 0 ? parse<RowInfo[]>(this.session.rows(this.selected)) : [];
    if (this.selectedRow >= this.rows.length) {
      this.selectedRow = this.rows.length - 1;
    }
    const comparing = this.session.comparing();
    const table = element<HTMLTableElement>('properties-table');
    table.classList.toggle('comparing', comparing);
    const body = table.tBodies[0];
    body.innerHTML = '';
    this.rows.forEach((row, k) => {
      const line = document.createElement('tr');
      line.dataset.row = String(k);
      line.className = row.readOnly ? 'read-only' : 'editable';
      line.classList.toggle('selected', k === this.selectedRow);
      line.setAttribute('aria-selected', String(k === this.selectedRow));
      if (k === this.selectedRow) {
        line.id = 'row-current';
      }
      const name = document.createElement('td');
      const icon = document.createElement('span');
      icon.className = 'row-icon';
      icon.textContent = row.readOnly ? '▫' : '✎';
      name.append(icon, document.createTextNode(row.name));
      const value = document.createElement('td');
      value.textContent = row.value;
      value.title = row.value;
      line.append(name, value);
      if (comparing) {
        const other = document.createElement('td');
        if (row.other !== undefined) {
          line.classList.add('differs');
          other.textContent = row.otherPresent === false ? t('missing') : row.other;
        }
        line.append(other);
      }
      body.append(line);
    });
    element('properties').setAttribute(
      'aria-activedescendant',
      this.selectedRow >= 0 ? 'row-current' : '',
    );
  }

  private selectRow(k: number): void {
    if (k < 0 || k >= this.rows.length) {
      return;
    }
    this.selectedRow = k;
    const body = element<HTMLTableElement>('properties-table').tBodies[0];
    for (const line of body.rows) {
      const on = Number(line.dataset.row) === k;
      line.classList.toggle('selected', on);
      line.setAttribute('aria-selected', String(on));
      line.id = on ? 'row-current' : '';
      if (on) {
        line.scrollIntoView({ block: 'nearest' });
      }
    }
    element('properties').setAttribute('aria-activedescendant', 'row-current');
  }

  private propertiesKey(event: KeyboardEvent): void {
    if (this.rows.length === 0) {
      return;
    }
    switch (event.key) {
      case 'ArrowDown':
        this.selectRow(Math.min(this.rows.length - 1, this.selectedRow + 1));
        break;
      case 'ArrowUp':
        this.selectRow(Math.max(0, this.selectedRow - 1));
        break;
      case 'Home':
        this.selectRow(0);
        break;
      case 'End':
        this.selectRow(this.rows.length - 1);
        break;
      case 'Enter':
        void this.editRow(Math.max(0, this.selectedRow));
        break;
      default:
        return;
    }
    event.preventDefault();
  }

  private async editRow(k: number): Promise<void> {
    const row = this.rows[k];
    if (!row || row.readOnly) {
      return;
    }
    const typed = await this.editDialog(this.session.dialogCaption(this.selected, k), row);
    if (typed === null) {
      return;
    }
    const result = parse<EditResult>(this.session.edit(this.selected, k, typed));
    await this.showMessages(result.messages ?? []);
    if (result.error) {
      await this.showError(result.error);
    }
    if (result.changed) {
      this.afterChange();
    }
    element('properties').focus();
  }

  // -------------------------------------------------------------------------
  // Compare

  private async compareWith(file: File): Promise<void> {
    if (!this.session.hasGame()) {
      return;
    }
    const result = await this.readGame(file, (bytes, version) =>
      this.session.compare(bytes, file.name, version),
    );
    if (!result) {
      return;
    }
    this.compareName = file.name;
    this.differences = parse<DifferenceLine[]>(this.session.differences());
    this.selectedDifference = -1;
    this.infos.clear();
    this.refreshAll();
  }

  private endComparison(): void {
    this.session.endComparison();
    this.compareName = '';
    this.differences = [];
    this.infos.clear();
    this.refreshAll();
  }

  private drawDifference(row: HTMLElement, index: number): void {
    const line = this.differences[index];
    row.className = 'difference';
    row.dataset.index = String(index);
    row.setAttribute('role', 'option');
    row.setAttribute('aria-selected', String(index === this.selectedDifference));
    row.classList.toggle('selected', index === this.selectedDifference);
    row.textContent = line.text.replace(/\t/g, '   ');
    row.title = line.text;
  }

  private activateDifference(index: number): void {
    const line = this.differences[index];
    if (!line) {
      return;
    }
    this.selectedDifference = index;
    this.differenceList.render();
    if (line.node >= 0) {
      this.select(line.node, line.row);
      if (line.row >= 0) {
        this.selectRow(line.row);
      }
    }
    this.note(line.note ?? '');
  }

  // -------------------------------------------------------------------------
  // State shown

  private refreshAll(): void {
    this.tree.setCount(this.visible.length);
    this.tree.render();
    if (this.selected >= 0) {
      element('status-path').textContent = this.session.path(this.selected);
    }
    this.showRows();
    const comparing = this.session.comparing();
    element('differences').hidden = !comparing;
    if (comparing) {
      element('difference-title').textContent =
        this.differences.length === 0
          ? t('noDifference', this.compareName)
          : t('someDifferences', this.differences.length, this.compareName);
      this.differenceList.setCount(this.differences.length);
    }
    element('empty-hint').hidden = this.session.hasGame();
    this.refreshState();
  }

  private refreshState(): void {
    const has = this.session.hasGame();
    const modified = this.session.modified();
    document.title = this.fileName ? `Kestrion ${this.fileName}${modified ? '*' : ''}` : 'Kestrion';
    element('status-modified').textContent = modified ? t('modified') : '';
    enable('cmd-save', has && modified && !this.fromHex);
    enable('cmd-save-as', has);
    enable('cmd-save-hex', has);
    enable('cmd-compare', has);
    enable('cmd-end-compare', has && this.session.comparing());
    enable('cmd-undo', this.session.canUndo());
    enable('cmd-redo', this.session.canRedo());
    enable('cmd-find', has);
  }

  private measureRows(): void {
    const probe = element('row-probe');
    const height = probe.getBoundingClientRect().height;
    this.tree?.setRowHeight(height);
    this.differenceList?.setRowHeight(height);
    this.tree?.render();
    this.differenceList?.render();
  }

  private note(text: string): void {
    element('status-note').textContent = text;
  }

  // -------------------------------------------------------------------------
  // Dialogs

  private showError(text: string): Promise<void> {
    return this.showMessage(text);
  }

  private async showMessages(messages: string[]): Promise<void> {
    for (const message of messages) {
      await this.showMessage(message);
    }
  }

  private showMessage(text: string): Promise<void> {
    const dialog = element<HTMLDialogElement>('message-dialog');
    element('message-text').textContent = text;
    return new Promise((resolve) => {
      dialog.addEventListener('close', () => resolve(), { once: true });
      dialog.showModal();
      element('message-ok').focus();
    });
  }

  private askVersion(): Promise<number | null> {
    const dialog = element<HTMLDialogElement>('version-dialog');
    const list = element<HTMLSelectElement>('version-list');
    list.value = '93';
    dialog.returnValue = '';
    return new Promise((resolve) => {
      dialog.addEventListener(
        'close',
        () => resolve(dialog.returnValue === 'ok' ? Number(list.value) : null),
        { once: true },
      );
      dialog.showModal();
      list.focus();
    });
  }

  // The edit dialog: the number field with its bounds, or the text field with
  // its length. Resolves to the text typed, or null for Cancel.
  private editDialog(caption: string, row: RowInfo): Promise<string | null> {
    const dialog = element<HTMLDialogElement>('edit-dialog');
    const numberField = element<HTMLInputElement>('edit-number');
    const textField = element<HTMLInputElement>('edit-text');
    const bounds = element('edit-bounds');
    const ok = element<HTMLButtonElement>('edit-ok');
    element('edit-caption').textContent = caption;
    element<HTMLInputElement>('edit-name').value = row.name;
    dialog.returnValue = '';
    let field: HTMLInputElement;
    if (row.text) {
      numberField.hidden = true;
      bounds.hidden = true;
      textField.hidden = false;
      const limit = row.maxLength && row.maxLength > 0 ? row.maxLength : 0;
      // A stored text longer than the limit is shown whole; it can be
      // shortened, not lengthened.
      textField.maxLength = limit > 0 ? Math.max(limit, row.value.length) : 100000;
      textField.value = row.value;
      ok.disabled = row.value === '';
      field = textField;
    } else {
      textField.hidden = true;
      numberField.hidden = false;
      numberField.value = row.value;
      numberField.dataset.min = String(row.min);
      numberField.dataset.max = String(row.max);
      bounds.hidden = row.min === row.max;
      bounds.textContent = t('allowed', row.min ?? 0, row.max ?? 0);
      ok.disabled = false;
      field = numberField;
    }
    element('edit-value-label').setAttribute('for', field.id);
    return new Promise((resolve) => {
      dialog.addEventListener(
        'close',
        () => resolve(dialog.returnValue === 'ok' ? field.value : null),
        { once: true },
      );
      dialog.showModal();
      field.focus();
      field.select();
    });
  }
}

// Calls act with the number of the row (its data-index or data-row) that an
// event of type inside area happened in; events outside any row are ignored.
function onRow(
  area: HTMLElement,
  type: 'click' | 'dblclick',
  key: 'index' | 'row',
  act: (n: number, event: MouseEvent) => void,
): void {
  area.addEventListener(type, (event) => {
    const row = (event.target as HTMLElement).closest<HTMLElement>(`[data-${key}]`);
    if (row) {
      act(Number(row.dataset[key]), event);
    }
  });
}

function enable(id: string, on: boolean): void {
  (element(id) as HTMLButtonElement).disabled = !on;
}

function parse<T>(json: string): T {
  return JSON.parse(json) as T;
}

function joinLines(first: string | undefined, second: string): string {
  return first ? `${first}\n${second}` : second;
}

function nextFrame(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
}

// The fields of the edit dialog take what the saved game can hold: no control
// character, and only characters of Windows-1252 in names.
const Cp1252Extra = '€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ';
function storable(text: string): string {
  let out = '';
  for (const c of text) {
    const code = c.codePointAt(0)!;
    if (code < 0x20 || code === 0x7f) {
      continue;
    }
    if (code <= 0xff ? code < 0x80 || code > 0x9f : Cp1252Extra.includes(c)) {
      out += c;
    }
  }
  return out;
}

function setUpEditDialog(): void {
  const dialog = element<HTMLDialogElement>('edit-dialog');
  const textField = element<HTMLInputElement>('edit-text');
  const numberField = element<HTMLInputElement>('edit-number');
  const ok = element<HTMLButtonElement>('edit-ok');
  textField.addEventListener('input', () => {
    const cleaned = storable(textField.value);
    if (cleaned !== textField.value) {
      textField.value = cleaned;
    }
    ok.disabled = textField.value === '';
  });
  numberField.addEventListener('keydown', (event) => {
    if (event.key !== 'ArrowUp' && event.key !== 'ArrowDown') {
      return;
    }
    event.preventDefault();
    const min = Number(numberField.dataset.min);
    const max = Number(numberField.dataset.max);
    let value = Number.parseInt(numberField.value, 10);
    if (Number.isNaN(value)) {
      value = min;
    }
    value += event.key === 'ArrowUp' ? 1 : -1;
    if (min !== max) {
      value = Math.min(max, Math.max(min, value));
    }
    numberField.value = String(value);
  });
  element('edit-form').addEventListener('submit', (event) => {
    event.preventDefault();
    if (!ok.disabled) {
      dialog.close('ok');
    }
  });
  element('edit-cancel').addEventListener('click', () => dialog.close('cancel'));
  element('version-cancel').addEventListener('click', () =>
    element<HTMLDialogElement>('version-dialog').close('cancel'),
  );
}

setUpEditDialog();
void new Page().start();
