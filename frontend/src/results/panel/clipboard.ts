// Copying text: the host's clipboard, then the web view's, then a hidden text field as the last resort.

import { hostServices } from '../../ui/hostServices.ts';

function copyThroughTextField(text: string): boolean {
  const field = document.createElement('textarea');
  field.value = text;
  field.setAttribute('readonly', '');
  field.style.position = 'fixed';
  field.style.opacity = '0';
  document.body.appendChild(field);
  field.select();
  try {
    return document.execCommand('copy');
  } catch {
    return false;
  } finally {
    field.remove();
  }
}

export async function copyToClipboard(text: string): Promise<void> {
  try {
    await hostServices.writeClipboard(text);
    return;
  } catch (error) {
    // The native host may refuse; the web view's own clipboard, then a text field, may still work.
    try {
      if (!navigator.clipboard) throw error;
      await navigator.clipboard.writeText(text);
      return;
    } catch {
      if (!copyThroughTextField(text)) throw error;
    }
  }
}

