// The texts the user sees for result export failures the backend reports in its own words.

import { INVALID_SELECTED_ROWS } from './exportRequest.ts';
import { tr } from './translate.ts';

/** The user-facing text of a backend failure. */
export function exportErrorText(message: string): string {
  if (message.startsWith('selected result row identity is missing')) return tr('dataResult.exportIdentityMissing');
  if (message.startsWith('selected result ')) return tr('dataResult.exportSelectionChanged');
  if (message.startsWith('export source database changed')) return tr('dataResult.exportDatabaseChanged');
  if (message === INVALID_SELECTED_ROWS) return tr('dataResult.invalidSelectedRows');
  return message;
}
