// Copy and Copy & open: build the text (fetching every table's CREATE statement in parallel),
// put it on the clipboard and, for an assistant, open its chat page.

import { DBService } from '../bridge/methods.ts';
import { ddlTextOf, showCreateQuery } from '../console/run/ddl.ts';
import { i18next } from '../i18n/index.ts';
import { writeClipboardText } from '../ui/clipboard.ts';
import { hostServices } from '../ui/hostServices.ts';
import { showToast } from '../ui/toast.ts';
import { draftOf, setBusy, setError } from './draftStore.ts';
import { mentionedTables } from './mentions.ts';
import { buildPromptText, tablesToSend } from './promptText.ts';
import { workingDatabase } from './tableSource.ts';
import type { Assistant } from './targets.ts';

export const DIALECT = 'MySQL';
const COPIED_TOAST_MS = 2000;
const OPENED_TOAST_MS = 3200;
const FAILED_TOAST_MS = 2500;

async function fetchDdl(projectId: string, database: string, table: string): Promise<string> {
  try {
    const answer = await DBService.ExecuteQuery(projectId, showCreateQuery(database, table));
    return ddlTextOf(answer) ?? '';
  } catch (error) {
    console.error('Failed to get DDL', error);
    return '';
  }
}

/** The text to copy, or null when there is nothing to send (the error line then says so). */
export async function assemble(projectId: string, tables: readonly string[]): Promise<string | null> {
  const draft = draftOf(projectId);
  const sending = tablesToSend(draft.selectedTables, mentionedTables(draft.prompt, tables));
  if (!draft.prompt.trim() && sending.length === 0) {
    setError(projectId, i18next.t('copyForAi.promptRequired'));
    return null;
  }
  const database = workingDatabase(projectId);
  const texts = await Promise.all(sending.map((table) => fetchDdl(projectId, database, table)));
  const ddl = new Map(sending.map((table, index) => [table, texts[index] ?? '']));
  return buildPromptText({ prompt: draft.prompt, tables: sending, knownTables: tables, ddl, dialect: DIALECT });
}

async function whileBusy(projectId: string, work: () => Promise<void>): Promise<void> {
  if (draftOf(projectId).busy) return;
  setBusy(projectId, true);
  try {
    await work();
  } finally {
    setBusy(projectId, false);
  }
}

export function copyPrompt(projectId: string, tables: readonly string[]): Promise<void> {
  return whileBusy(projectId, async () => {
    try {
      const text = await assemble(projectId, tables);
      if (text === null) return;
      await writeClipboardText(text);
      showToast(i18next.t('copyForAi.copied'), COPIED_TOAST_MS);
    } catch (error) {
      console.error('Failed to copy AI prompt', error);
      showToast(i18next.t('copyForAi.copyFailed'), FAILED_TOAST_MS);
    }
  });
}

export function copyAndOpen(projectId: string, tables: readonly string[], assistant: Assistant): Promise<void> {
  return whileBusy(projectId, async () => {
    try {
      const text = await assemble(projectId, tables);
      if (text === null) return;
      await writeClipboardText(text);
      await hostServices.openUrl(assistant.url);
      const name = i18next.t(`copyForAi.targets.${assistant.id}`);
      showToast(i18next.t('copyForAi.opened', { name }), OPENED_TOAST_MS);
    } catch (error) {
      console.error('Failed to open AI chat', error);
      showToast(i18next.t('copyForAi.openFailed'), FAILED_TOAST_MS);
    }
  });
}
