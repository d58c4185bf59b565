// A local store that could not be opened (a damaged pellory.db) is shown with its cause and
// path, and can be moved aside for an empty store; the file itself is never deleted.

import { StorageService } from '../bridge/methods.ts';
import { i18next } from '../i18n/index.ts';
import { alert, confirm } from '../ui/dialogQueue.ts';
import { errorText } from '../ui/errorText.ts';

/** Asks what to do when the store is not open; `reload` runs once a fresh store is in place. */
export async function offerStoreRepair(reload: () => Promise<void>): Promise<void> {
  let status;
  try {
    status = await StorageService.GetStoreStatus();
  } catch (error) {
    console.error('Failed to read the store status', error);
    return;
  }
  if (status.ok) return;
  const choice = await confirm({
    title: i18next.t('store.damagedTitle'),
    message: i18next.t('store.damagedMessage', { path: status.path, error: status.error }),
    actions: [{ label: i18next.t('store.moveAside'), value: true, style: 'danger' }],
    cancelLabel: i18next.t('store.notNow'),
  });
  if (choice !== true) return;
  try {
    const moved = await StorageService.ResetDamagedStore();
    await reload();
    await alert({ title: i18next.t('store.movedTitle'), message: i18next.t('store.movedMessage', { path: moved }), kind: 'info' });
  } catch (error) {
    await alert({ title: i18next.t('store.resetFailedTitle'), message: errorText(error), kind: 'error' });
  }
}
