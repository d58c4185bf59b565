// Line icons of the workspace sidebar, on the shared 16px grid.

import type { SVGProps } from 'react';
import { LineIcon } from '../ui/LineIcon.tsx';

type P = SVGProps<SVGSVGElement> & { size?: number };

export const FolderIcon = (p: P) => (
  <LineIcon size={14} {...p}>
    <path d="M2 4.5a1 1 0 0 1 1-1h3l1.5 1.5H13a1 1 0 0 1 1 1V12a1 1 0 0 1-1 1H3a1 1 0 0 1-1-1z" />
  </LineIcon>
);
export const FolderOpenIcon = (p: P) => (
  <LineIcon size={14} {...p}>
    <path d="M2 12V4.5a1 1 0 0 1 1-1h3l1.5 1.5H12a1 1 0 0 1 1 1V7" />
    <path d="M2 12l1.6-4.2a1 1 0 0 1 .9-.6H14l-1.7 4.2a1 1 0 0 1-.9.6z" />
  </LineIcon>
);
export const NewFolderIcon = (p: P) => (
  <LineIcon size={14} {...p}>
    <path d="M2 4.5a1 1 0 0 1 1-1h3l1.5 1.5H13a1 1 0 0 1 1 1V12a1 1 0 0 1-1 1H3a1 1 0 0 1-1-1z" />
    <path d="M8 7v4M6 9h4" />
  </LineIcon>
);
export const SortTimeIcon = (p: P) => (
  <LineIcon size={14} {...p}>
    <circle cx="8" cy="8" r="5.5" />
    <path d="M8 5v3.2l2.2 1.3" />
  </LineIcon>
);
export const DotsIcon = (p: P) => (
  <LineIcon size={14} {...p}>
    <path d="M4 8h.01M8 8h.01M12 8h.01" strokeWidth={2.2} />
  </LineIcon>
);
export const ChevronIcon = (p: P) => (
  <LineIcon size={12} {...p}>
    <path d="M6 4l4 4-4 4" />
  </LineIcon>
);
export const RefreshIcon = (p: P) => (
  <LineIcon size={13} {...p}>
    <path d="M13 8a5 5 0 1 1-1.5-3.6" />
    <path d="M13 2.5v2.8h-2.8" />
  </LineIcon>
);
export const LocateIcon = (p: P) => (
  <LineIcon size={14} {...p}>
    <circle cx="8" cy="8" r="4" />
    <circle cx="8" cy="8" r="1.2" />
    <path d="M8 1.5V4M8 12v2.5M1.5 8H4M12 8h2.5" />
  </LineIcon>
);
