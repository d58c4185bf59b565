// Commands that other parts of the console supply for shortcut actions (formatting, for one).
// The editor binds them with the user's shortcut at the action's precedence.

import type { Command } from '@codemirror/view';
import type { ShortcutActionId } from '../../shell/shortcuts/index.ts';

const commands = new Map<ShortcutActionId, Command>();
const listeners = new Set<() => void>();

export function provideEditorCommand(actionId: ShortcutActionId, command: Command): void {
  commands.set(actionId, command);
  for (const listener of listeners) listener();
}

export function providedEditorCommand(actionId: ShortcutActionId): Command | undefined {
  return commands.get(actionId);
}

export function onEditorCommandsChange(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
