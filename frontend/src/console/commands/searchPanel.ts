// The search panel shared by the console and the code views. The editor's own search state
// drives highlighting and next/previous; its built-in panel is swapped for an empty one and
// this panel floats over the top right of the text instead.

import {
  closeSearchPanel,
  findNext,
  findPrevious,
  getSearchQuery,
  openSearchPanel,
  replaceAll,
  replaceNext,
  search,
  searchPanelOpen,
  SearchQuery,
  setSearchQuery,
} from '@codemirror/search';
import { EditorSelection, Facet, type Extension } from '@codemirror/state';
import { EditorView, ViewPlugin, type ViewUpdate } from '@codemirror/view';
import { i18next } from '../../i18n/index.ts';
import { getShortcut, matchesShortcut } from '../../shell/shortcuts/index.ts';
import { countMatches, matchCounterText } from './searchCount.ts';

export const RECOUNT_DELAY_MS = 120;

/** Whether views of this editor may replace text (never for read-only views). */
export const searchReplaceEnabled = Facet.define<boolean, boolean>({
  combine: (values) => values.length > 0 && values.every(Boolean),
});

interface Toggle {
  button: HTMLButtonElement;
  on: boolean;
}

function el<K extends keyof HTMLElementTagNameMap>(tag: K, className: string, text = ''): HTMLElementTagNameMap[K] {
  const node = document.createElement(tag);
  node.className = className;
  if (text) node.textContent = text;
  return node;
}

function iconButton(className: string, text: string, label: string, testId: string): HTMLButtonElement {
  const button = el('button', `editor-search-button ${className}`, text);
  button.type = 'button';
  button.title = label;
  button.setAttribute('aria-label', label);
  button.dataset.testid = testId;
  return button;
}

class SearchPanelView {
  readonly dom: HTMLElement;
  private readonly findInput: HTMLInputElement;
  private readonly replaceInput: HTMLInputElement;
  private readonly replaceRow: HTMLElement;
  private readonly chevron: HTMLButtonElement | null;
  private readonly counter: HTMLElement;
  private readonly matchCase: Toggle;
  private readonly regexp: Toggle;
  private readonly replaceEnabled: boolean;
  private expanded = false;
  private shown = false;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private pendingMove = false;

  constructor(private readonly view: EditorView) {
    const t = i18next.t.bind(i18next);
    this.replaceEnabled = view.state.facet(searchReplaceEnabled) && !view.state.readOnly;
    this.dom = el('div', 'editor-search-panel');
    this.dom.dataset.testid = 'editor-search-panel';
    this.dom.hidden = true;
    // The editor must not take focus or move its caret for clicks that belong to the panel.
    this.dom.addEventListener('mousedown', (event) => event.stopPropagation());

    const findRow = el('div', 'editor-search-row');
    if (this.replaceEnabled) {
      this.chevron = iconButton('editor-search-chevron', '›', t('searchPanel.expandReplace'), 'search-toggle-replace');
      this.chevron.addEventListener('click', () => this.setExpanded(!this.expanded));
      findRow.append(this.chevron);
    } else {
      this.chevron = null;
      findRow.append(el('span', 'editor-search-spacer'));
    }
    this.findInput = el('input', 'editor-search-input');
    this.findInput.placeholder = t('searchPanel.find');
    this.findInput.setAttribute('aria-label', t('searchPanel.find'));
    this.findInput.dataset.testid = 'search-find-input';
    this.findInput.spellcheck = false;
    this.findInput.addEventListener('input', () => this.queryEdited());
    this.findInput.addEventListener('keydown', (event) => this.findKey(event));
    this.matchCase = this.toggle('Aa', t('searchPanel.matchCase'), 'search-match-case');
    this.regexp = this.toggle('.*', t('searchPanel.regexp'), 'search-regexp');
    this.counter = el('span', 'editor-search-counter');
    this.counter.dataset.testid = 'search-counter';
    this.counter.setAttribute('aria-live', 'polite');
    const previous = iconButton('editor-search-previous', '↑', t('searchPanel.previous'), 'search-previous');
    previous.addEventListener('click', () => this.step(findPrevious));
    const next = iconButton('editor-search-next', '↓', t('searchPanel.next'), 'search-next');
    next.addEventListener('click', () => this.step(findNext));
    const close = iconButton('editor-search-close', '×', t('common.close'), 'search-close');
    close.addEventListener('click', () => this.close());
    findRow.append(this.findInput, this.matchCase.button, this.regexp.button, this.counter, previous, next, close);

    this.replaceRow = el('div', 'editor-search-row editor-replace-row');
    this.replaceRow.hidden = true;
    this.replaceInput = el('input', 'editor-search-input');
    this.replaceInput.placeholder = t('searchPanel.replace');
    this.replaceInput.setAttribute('aria-label', t('searchPanel.replace'));
    this.replaceInput.dataset.testid = 'search-replace-input';
    this.replaceInput.spellcheck = false;
    this.replaceInput.addEventListener('input', () => this.applyQuery());
    this.replaceInput.addEventListener('keydown', (event) => this.replaceKey(event));
    const replaceOne = el('button', 'editor-search-text-button', t('searchPanel.replaceOne'));
    replaceOne.type = 'button';
    replaceOne.dataset.testid = 'search-replace-one';
    replaceOne.addEventListener('click', () => this.step(replaceNext));
    const replaceEvery = el('button', 'editor-search-text-button', t('searchPanel.replaceAll'));
    replaceEvery.type = 'button';
    replaceEvery.dataset.testid = 'search-replace-all';
    replaceEvery.addEventListener('click', () => this.step(replaceAll));
    this.replaceRow.append(el('span', 'editor-search-spacer'), this.replaceInput, replaceOne, replaceEvery);

    this.dom.append(findRow);
    if (this.replaceEnabled) this.dom.append(this.replaceRow);
    view.dom.appendChild(this.dom);
    this.updateCounter();
  }

  update(update: ViewUpdate) {
    const open = searchPanelOpen(update.state);
    if (open !== this.shown) this.show(open);
    // Edits and caret moves made elsewhere change what the counter should read.
    if (open && !this.pendingMove && (update.docChanged || update.selectionSet)) this.schedule(false);
  }

  destroy() {
    this.cancelTimer();
    this.dom.remove();
  }

  open(withReplace: boolean) {
    const { view } = this;
    openSearchPanel(view);
    this.show(true);
    const main = view.state.selection.main;
    const selected = main.empty ? '' : view.state.sliceDoc(main.from, main.to);
    if (selected && !/[\r\n]/.test(selected)) {
      this.findInput.value = selected;
      this.applyQuery();
      this.updateCounter();
    }
    if (withReplace && this.replaceEnabled) {
      this.setExpanded(true);
      this.replaceInput.focus();
      this.replaceInput.select();
    } else {
      this.findInput.focus();
      this.findInput.select();
    }
  }

  close(): boolean {
    if (!this.shown && !searchPanelOpen(this.view.state)) return false;
    const { view } = this;
    this.cancelTimer();
    this.setExpanded(false);
    this.findInput.value = '';
    this.replaceInput.value = '';
    view.dispatch({
      effects: setSearchQuery.of(new SearchQuery({ search: '' })),
      selection: EditorSelection.cursor(view.state.selection.main.head),
    });
    closeSearchPanel(view);
    this.show(false);
    view.focus();
    return true;
  }

  private show(open: boolean) {
    this.shown = open;
    this.dom.hidden = !open;
    if (!open) this.cancelTimer();
  }

  private toggle(text: string, label: string, testId: string): Toggle {
    const toggle: Toggle = { button: iconButton('editor-search-toggle', text, label, testId), on: false };
    toggle.button.setAttribute('aria-pressed', 'false');
    toggle.button.addEventListener('click', () => {
      toggle.on = !toggle.on;
      toggle.button.setAttribute('aria-pressed', String(toggle.on));
      toggle.button.classList.toggle('active', toggle.on);
      this.queryEdited();
    });
    return toggle;
  }

  private setExpanded(expanded: boolean) {
    if (!this.chevron) return;
    this.expanded = expanded;
    this.replaceRow.hidden = !expanded;
    this.chevron.classList.toggle('expanded', expanded);
    const label = i18next.t(expanded ? 'searchPanel.collapseReplace' : 'searchPanel.expandReplace');
    this.chevron.title = label;
    this.chevron.setAttribute('aria-label', label);
    this.chevron.setAttribute('aria-expanded', String(expanded));
  }

  private query(): SearchQuery {
    return new SearchQuery({
      search: this.findInput.value,
      caseSensitive: this.matchCase.on,
      regexp: this.regexp.on,
      replace: this.replaceInput.value,
      literal: true,
    });
  }

  private applyQuery() {
    const next = this.query();
    if (!next.eq(getSearchQuery(this.view.state))) this.view.dispatch({ effects: setSearchQuery.of(next) });
  }

  private queryEdited() {
    this.applyQuery();
    this.schedule(true);
  }

  /** After a pause: go to the match at or after the selection (when asked) and count again. */
  private schedule(move: boolean) {
    this.cancelTimer();
    this.pendingMove = move;
    this.timer = setTimeout(() => {
      this.timer = null;
      this.pendingMove = false;
      if (move && this.findInput.value) {
        const { view } = this;
        view.dispatch({ selection: EditorSelection.cursor(view.state.selection.main.from) });
        findNext(view);
      }
      this.updateCounter();
    }, RECOUNT_DELAY_MS);
  }

  private cancelTimer() {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    this.pendingMove = false;
  }

  private step(command: (view: EditorView) => boolean) {
    this.applyQuery();
    this.cancelTimer();
    command(this.view);
    this.updateCounter();
  }

  private updateCounter() {
    const count = countMatches(this.view.state, getSearchQuery(this.view.state));
    this.counter.textContent = matchCounterText(count, i18next.t('searchPanel.noMatches'));
  }

  private findKey(event: KeyboardEvent) {
    if (event.key === 'Enter') this.step(event.shiftKey ? findPrevious : findNext);
    else if (event.key === 'Escape') this.close();
    else if (!this.searchShortcut(event)) return;
    event.preventDefault();
  }

  private replaceKey(event: KeyboardEvent) {
    if (event.key === 'Enter') this.step(replaceNext);
    else if (event.key === 'Escape') this.close();
    else if (!this.searchShortcut(event)) return;
    event.preventDefault();
  }

  /** The search shortcuts keep working while an input of the panel has the focus. */
  private searchShortcut(event: KeyboardEvent): boolean {
    if (matchesShortcut(event, getShortcut('findNext'))) this.step(findNext);
    else if (matchesShortcut(event, getShortcut('findPrevious'))) this.step(findPrevious);
    else if (matchesShortcut(event, getShortcut('replace'))) this.open(true);
    else if (matchesShortcut(event, getShortcut('find'))) this.open(false);
    else return false;
    return true;
  }
}

const panelPlugin = ViewPlugin.fromClass(SearchPanelView);

export function openSearch(view: EditorView): boolean {
  const panel = view.plugin(panelPlugin);
  if (!panel) return false;
  panel.open(false);
  return true;
}

/** Opens the panel with the replace row; a view that may not replace just opens the panel. */
export function openReplace(view: EditorView): boolean {
  const panel = view.plugin(panelPlugin);
  if (!panel) return false;
  panel.open(true);
  return true;
}

/** Whether the panel was open. */
export function closeSearch(view: EditorView): boolean {
  return view.plugin(panelPlugin)?.close() ?? false;
}

// Stands in for the editor's built-in panel: the search state stays live, nothing is drawn.
const invisiblePanel = () => {
  const dom = document.createElement('div');
  dom.className = 'editor-search-state';
  dom.style.display = 'none';
  return { dom };
};

/** The search state and this panel, without key bindings (callers bind their own keys). */
export function searchPanel(options: { replace: boolean }): Extension {
  return [search({ createPanel: invisiblePanel, literal: true }), searchReplaceEnabled.of(options.replace), panelPlugin];
}
