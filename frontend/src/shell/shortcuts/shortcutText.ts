// Shortcut texts: "Mod+Enter", alternatives split by "/" ("Alt+J / Mod+G"). One parser serves
// matching, editor bindings, display and conflicts, so they always agree.

import { SHORTCUT_ACTIONS, shortcutAction, type ShortcutActionId } from './actions.ts';

export interface KeyEventLike {
  key: string;
  code?: string;
  metaKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

export interface Chord {
  mod: boolean;
  meta: boolean;
  ctrl: boolean;
  alt: boolean;
  shift: boolean;
  /** Normalised key name ("enter", "g", "f3", "+", "space", "up"), "" when missing. */
  key: string;
}

const MODIFIER_TOKENS = new Set(['mod', 'cmd', 'meta', 'ctrl', 'control', 'alt', 'option', 'shift']);

/** Splits a text into its alternatives. A "/" right after "+" (or alone) is the slash key. */
export function splitAlternatives(text: string): string[] {
  const alternatives: string[] = [];
  let current = '';
  for (const char of text) {
    const before = current.trimEnd();
    if (char === '/' && before !== '' && !before.endsWith('+')) {
      alternatives.push(current);
      current = '';
    } else {
      current += char;
    }
  }
  alternatives.push(current);
  // Keep a space that is itself the key ("Ctrl+ "), drop the padding around "/".
  return alternatives.map((alt) => alt.replace(/^\s+/, '').replace(/(?<!\+)\s+$/, '')).filter((alt) => alt !== '');
}

/** The tokens of one chord; "++" at the end is the plus key. */
export function chordTokens(alternative: string): string[] {
  if (alternative === '+') return ['+'];
  const parts = alternative.split('+');
  if (alternative.endsWith('++')) {
    parts.splice(parts.length - 2, 2, '+');
  }
  return parts.map((part) => (part === ' ' ? part : part.trim())).filter((part) => part !== '');
}

/** Lower-case key name with the agreed equivalences. */
export function normalizeKeyName(key: string): string {
  if (key === ' ') return 'space';
  const lower = key.toLowerCase();
  switch (lower) {
    case 'plus':
      return '+';
    case 'esc':
      return 'escape';
    case 'arrowup':
      return 'up';
    case 'arrowdown':
      return 'down';
    case 'arrowleft':
      return 'left';
    case 'arrowright':
      return 'right';
    default:
      return lower;
  }
}

export function parseChord(alternative: string): Chord {
  const chord: Chord = { mod: false, meta: false, ctrl: false, alt: false, shift: false, key: '' };
  for (const token of chordTokens(alternative)) {
    const lower = token.toLowerCase();
    if (!MODIFIER_TOKENS.has(lower)) {
      chord.key = normalizeKeyName(token);
      continue;
    }
    if (lower === 'mod') chord.mod = true;
    else if (lower === 'cmd' || lower === 'meta') chord.meta = true;
    else if (lower === 'ctrl' || lower === 'control') chord.ctrl = true;
    else if (lower === 'alt' || lower === 'option') chord.alt = true;
    else chord.shift = true;
  }
  return chord;
}

export function parseShortcut(text: string): Chord[] {
  return splitAlternatives(text).map(parseChord);
}

export function isMacPlatform(platform: string, userAgent = ''): boolean {
  const text = (platform || userAgent).toLowerCase();
  return text.includes('mac') || text.includes('iphone') || text.includes('ipad') || text.includes('ipod');
}

export function currentPlatformIsMac(): boolean {
  try {
    return isMacPlatform(navigator.platform ?? '', navigator.userAgent ?? '');
  } catch {
    return false;
  }
}

// With Option held, macOS reports the composed character ("∆" for Option+J); the physical
// key then stands in for letters and digits.
function eventKeyCandidates(event: KeyEventLike): string[] {
  const keys = [normalizeKeyName(event.key)];
  const fromCode = /^(?:Key([A-Z])|Digit(\d))$/.exec(event.code ?? '');
  const composed = event.key === 'Dead' || (event.key.length === 1 && !/^[\x20-\x7e]$/.test(event.key));
  if (fromCode && composed) keys.push((fromCode[1] ?? fromCode[2] ?? '').toLowerCase());
  return keys;
}

export function chordMatches(event: KeyEventLike, chord: Chord, isMac: boolean): boolean {
  if (!chord.key || !eventKeyCandidates(event).includes(chord.key)) return false;
  const wantMeta = chord.meta || (chord.mod && isMac);
  const wantCtrl = chord.ctrl || (chord.mod && !isMac);
  return event.metaKey === wantMeta && event.ctrlKey === wantCtrl && event.altKey === chord.alt && event.shiftKey === chord.shift;
}

export function eventMatchesShortcut(event: KeyEventLike, text: string, isMac: boolean): boolean {
  return parseShortcut(text).some((chord) => chordMatches(event, chord, isMac));
}

function editorToken(token: string): string {
  const lower = token.toLowerCase();
  switch (lower) {
    case 'mod':
      return 'Mod';
    case 'cmd':
    case 'meta':
      return 'Meta';
    case 'ctrl':
    case 'control':
      return 'Ctrl';
    case 'alt':
    case 'option':
      return 'Alt';
    case 'shift':
      return 'Shift';
    case 'esc':
    case 'escape':
      return 'Escape';
    // The editor names these keys differently from the shortcut texts.
    case 'plus':
      return '+';
    case 'space':
      return 'Space';
    case 'arrowup':
    case 'up':
      return 'ArrowUp';
    case 'arrowdown':
    case 'down':
      return 'ArrowDown';
    case 'arrowleft':
    case 'left':
      return 'ArrowLeft';
    case 'arrowright':
    case 'right':
      return 'ArrowRight';
  }
  if (token === ' ') return 'Space';
  if (/^f\d+$/.test(lower)) return token.toUpperCase();
  if ([...token].length === 1) return lower;
  return token;
}

/** Editor key bindings for a shortcut text: "Mod+Alt+L" → ["Mod-Alt-l"]. */
export function toEditorBindings(text: string): string[] {
  return splitAlternatives(text)
    .map((alternative) => chordTokens(alternative).map(editorToken).join('-'))
    .filter((binding) => binding !== '');
}

const BARE_MODIFIER_KEYS = new Set(['Control', 'Shift', 'Alt', 'Meta', 'OS', 'AltGraph', 'Hyper', 'Super', 'Fn', 'CapsLock']);
const IGNORED_KEYS = new Set(['Dead', 'Process', 'Unidentified']);

function recordedKeyName(key: string): string {
  if (key === '+') return 'Plus';
  if (key === ' ') return 'Space';
  // Single characters in upper case; named keys ("Enter", "ArrowUp", "F5") keep their spelling.
  if ([...key].length === 1) return key.toUpperCase();
  return key.charAt(0).toUpperCase() + key.slice(1);
}

/** The chord the user pressed, or null when the press cannot be a shortcut on its own. */
export function recordShortcut(event: KeyEventLike, isMac: boolean): string | null {
  const { key } = event;
  if (!key || BARE_MODIFIER_KEYS.has(key) || IGNORED_KEYS.has(key)) return null;
  const standalone = /^F\d{1,2}$/.test(key) || key === 'Tab';
  if (!event.metaKey && !event.ctrlKey && !event.altKey && !standalone) return null;
  const tokens: string[] = [];
  if (isMac ? event.metaKey : event.ctrlKey) tokens.push('Mod');
  if (!isMac && event.metaKey) tokens.push('Meta');
  if (isMac && event.ctrlKey) tokens.push('Ctrl');
  if (event.altKey) tokens.push('Alt');
  if (event.shiftKey) tokens.push('Shift');
  tokens.push(recordedKeyName(key));
  return tokens.join('+');
}

const FIXED_SPELLINGS = new Map(['Shift', 'Enter', 'Esc', 'Space', 'Tab'].map((name) => [name.toLowerCase(), name]));

function displayToken(token: string, isMac: boolean): string {
  const lower = token.toLowerCase();
  if (lower === 'mod') return isMac ? 'Cmd' : 'Ctrl';
  if (lower === 'cmd' || lower === 'meta') return isMac ? 'Cmd' : 'Win';
  if (lower === 'ctrl' || lower === 'control') return 'Ctrl';
  if (lower === 'alt' || lower === 'option') return isMac ? 'Option' : 'Alt';
  const fixed = FIXED_SPELLINGS.get(lower);
  if (fixed) return fixed;
  if ([...token].length === 1) return token.toUpperCase();
  return token;
}

/** "Alt+J / Mod+G" → "Alt+J / Ctrl+G" (Windows) or "Option+J / Cmd+G" (macOS). */
export function displayShortcut(text: string, isMac: boolean): string {
  return splitAlternatives(text)
    .map((alternative) => chordTokens(alternative).map((token) => displayToken(token, isMac)).join('+'))
    .join(' / ');
}

/** The text in force for an action: the stored one (an empty text too), else the default. */
export function shortcutTextOf(actionId: ShortcutActionId, shortcuts: Partial<Record<string, unknown>>): string {
  const stored = shortcuts[actionId];
  if (typeof stored === 'string') return stored;
  return shortcutAction(actionId)?.defaultShortcut ?? '';
}

function scopesOverlap(a: string, b: string): boolean {
  return a === b || a === 'global' || b === 'global';
}

/** The first other action whose shortcut equals the candidate in an overlapping scope. */
export function findShortcutConflict(
  actionId: ShortcutActionId,
  candidate: string,
  shortcuts: Partial<Record<string, unknown>>,
): ShortcutActionId | null {
  const wanted = candidate.trim().toLowerCase();
  const action = shortcutAction(actionId);
  if (!wanted || !action) return null;
  for (const other of SHORTCUT_ACTIONS) {
    if (other.id === actionId || !scopesOverlap(action.scope, other.scope)) continue;
    if (shortcutTextOf(other.id, shortcuts).trim().toLowerCase() === wanted) return other.id;
  }
  return null;
}
