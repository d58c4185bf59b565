// The transfer dialogs and panels live in a root of their own, mounted on first use, so the
// shell carries none of this code until an export or import starts.

import { createElement } from 'react';
import { createRoot } from 'react-dom/client';
import { TransferHost } from './TransferHost.tsx';

let mounted = false;

export function ensureTransferHost(): void {
  if (mounted || typeof document === 'undefined') return;
  mounted = true;
  const container = document.createElement('div');
  container.className = 'transfer-root';
  document.body.appendChild(container);
  createRoot(container).render(createElement(TransferHost));
}
