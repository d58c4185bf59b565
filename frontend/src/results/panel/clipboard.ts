// Copying goes through the UI's one clipboard path (host, web view, hidden text field).
export { writeClipboardText as copyToClipboard } from '../../ui/clipboard.ts';

export function errorMessage(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
