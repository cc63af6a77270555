// The WebAssembly core (src/web/page_core.cpp) as the page sees it.

export interface OpenResult {
  ok: boolean;
  needVersion?: boolean;
  error?: string;
  messages: string[];
  fromHex?: boolean;
  nodes?: number;
  lines?: number;
}

export interface NodeInfo {
  id: number;
  caption: string;
  children: number;
  depth: number;
  /// 0 no difference, 1 a difference in its rows or below, 2 only in this game.
  mark: number;
}

export interface RowInfo {
  name: string;
  value: string;
  readOnly: boolean;
  text: boolean;
  min?: number;
  max?: number;
  maxLength?: number;
  other?: string;
  otherPresent?: boolean;
}

export interface EditResult {
  changed: boolean;
  error?: string;
  messages?: string[];
}

export interface DifferenceLine {
  text: string;
  node: number;
  row: number;
  note?: string;
}

export interface SaveResult {
  ok: boolean;
  error?: string;
  bytes?: Uint8Array;
}

/// The embind class.
export interface Session {
  setLanguage(code: string): void;
  open(bytes: Uint8Array, name: string, version: number): string;
  hasGame(): boolean;
  nodeCount(): number;
  children(id: number): string;
  node(id: number): string;
  parent(id: number): number;
  path(id: number): string;
  rows(id: number): string;
  dialogCaption(id: number, row: number): string;
  edit(id: number, row: number, typed: string): string;
  canUndo(): boolean;
  canRedo(): boolean;
  modified(): boolean;
  fromHex(): boolean;
  undo(): boolean;
  redo(): boolean;
  save(asHex: boolean, name: string): SaveResult;
  saveFailed(): void;
  find(text: string, from: number, forward: boolean): number;
  matches(text: string): Int32Array;
  compare(bytes: Uint8Array, name: string, version: number): string;
  endComparison(): void;
  comparing(): boolean;
  differences(): string;
}

interface CoreModule {
  Session: new () => Session;
}

declare global {
  function createKestrionCore(options?: object): Promise<CoreModule>;
}

export async function loadCore(): Promise<Session> {
  const module = await createKestrionCore({ print: () => {}, printErr: () => {} });
  return new module.Session();
}
