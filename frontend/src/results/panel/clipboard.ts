// Copying goes through the UI's one clipboard path (host, web view, hidden text field).
export { writeClipboardText as copyToClipboard } from '../../ui/clipboard.ts';

