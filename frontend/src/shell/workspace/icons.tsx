// Line icons of the window chrome and workspace, drawn on a 16px grid.

import type { SVGProps } from 'react';
import { LineIcon, type LineIconProps } from '../../ui/LineIcon.tsx';

// This family's size and stroke; a caller may still set either.
function Icon({ size = 16, strokeWidth = 1.4, ...rest }: LineIconProps) {
  return <LineIcon size={size} strokeWidth={strokeWidth} {...rest} />;
}

type P = SVGProps<SVGSVGElement> & { size?: number };

export const DatabaseIcon = (p: P) => (
  <Icon {...p}>
    <ellipse cx="8" cy="3.8" rx="5" ry="1.9" />
    <path d="M3 3.8v8.4c0 1 2.2 1.9 5 1.9s5-.9 5-1.9V3.8" />
    <path d="M3 8c0 1 2.2 1.9 5 1.9S13 9 13 8" />
  </Icon>
);
export const TableIcon = (p: P) => (
  <Icon {...p}>
    <rect x="2.5" y="3" width="11" height="10" rx="1.5" />
    <path d="M2.5 6.5h11M6.5 6.5V13" />
  </Icon>
);
export const DdlIcon = (p: P) => (
  <Icon {...p}>
    <path d="M5.5 4 2.5 8l3 4M10.5 4l3 4-3 4" />
  </Icon>
);
export const ScriptIcon = (p: P) => (
  <Icon {...p}>
    <path d="M4 2.5h5.5L12.5 5.5v8H4z" />
    <path d="M9.5 2.5v3h3M6 8.5h4.5M6 11h3" />
  </Icon>
);
export const CloseIcon = (p: P) => (
  <Icon {...p}>
    <path d="M4.5 4.5l7 7M11.5 4.5l-7 7" />
  </Icon>
);
export const SunIcon = (p: P) => (
  <Icon {...p}>
    <circle cx="8" cy="8" r="2.8" />
    <path d="M8 1.5v1.6M8 12.9v1.6M1.5 8h1.6M12.9 8h1.6M3.4 3.4l1.1 1.1M11.5 11.5l1.1 1.1M3.4 12.6l1.1-1.1M11.5 4.5l1.1-1.1" />
  </Icon>
);
export const MoonIcon = (p: P) => (
  <Icon {...p}>
    <path d="M13 9.6A5.5 5.5 0 0 1 6.4 3a5.5 5.5 0 1 0 6.6 6.6z" />
  </Icon>
);
export const BookIcon = (p: P) => (
  <Icon {...p}>
    <path d="M2.5 3.5c2-.8 3.8-.8 5.5.5 1.7-1.3 3.5-1.3 5.5-.5v9c-2-.8-3.8-.8-5.5.5-1.7-1.3-3.5-1.3-5.5-.5z" />
    <path d="M8 4v9" />
  </Icon>
);
// A toothed wheel, so that it never reads as the appearance toggle's sun beside it.
export const GearIcon = (p: P) => (
  <Icon {...p}>
    <path d="M12.49 6.31 L14.15 6.63 L14.15 9.37 L12.49 9.69 L12.37 9.98 L13.32 11.38 L11.38 13.32 L9.98 12.37 L9.69 12.49 L9.37 14.15 L6.63 14.15 L6.31 12.49 L6.02 12.37 L4.62 13.32 L2.68 11.38 L3.63 9.98 L3.51 9.69 L1.85 9.37 L1.85 6.63 L3.51 6.31 L3.63 6.02 L2.68 4.62 L4.62 2.68 L6.02 3.63 L6.31 3.51 L6.63 1.85 L9.37 1.85 L9.69 3.51 L9.98 3.63 L11.38 2.68 L13.32 4.62 L12.37 6.02Z" />
    <circle cx="8" cy="8" r="2" />
  </Icon>
);
export const UpdateIcon = (p: P) => (
  <Icon {...p}>
    <path d="M13 8a5 5 0 1 1-1.5-3.6" />
    <path d="M13 2.5v2.8h-2.8" />
  </Icon>
);
export const MinimiseIcon = (p: P) => (
  <Icon {...p}>
    <path d="M3.5 8h9" />
  </Icon>
);
export const MaximiseIcon = (p: P) => (
  <Icon {...p}>
    <rect x="3.5" y="3.5" width="9" height="9" rx="1" />
  </Icon>
);
export const RestoreIcon = (p: P) => (
  <Icon {...p}>
    <rect x="3" y="5.5" width="7.5" height="7.5" rx="1" />
    <path d="M5.5 5.5V3.5a.5.5 0 0 1 .5-.5h6.5a.5.5 0 0 1 .5.5V10a.5.5 0 0 1-.5.5h-2" />
  </Icon>
);
export const SidebarIcon = (p: P) => (
  <Icon {...p}>
    <rect x="2" y="3" width="12" height="10" rx="1.5" />
    <path d="M6 3v10" />
  </Icon>
);
export const SearchIcon = (p: P) => (
  <Icon {...p}>
    <circle cx="7" cy="7" r="4" />
    <path d="M10 10l3.5 3.5" />
  </Icon>
);
export const HistoryIcon = (p: P) => (
  <Icon {...p}>
    <path d="M2.8 8a5.2 5.2 0 1 0 1.5-3.7" />
    <path d="M2.5 2.5v2.3h2.3M8 5v3.2l2 1.3" />
  </Icon>
);
export const SparkIcon = (p: P) => (
  <Icon {...p}>
    <path d="M8 2l1.4 3.6L13 7l-3.6 1.4L8 12l-1.4-3.6L3 7l3.6-1.4z" />
  </Icon>
);
export const ImportIcon = (p: P) => (
  <Icon {...p}>
    <path d="M8 2.5v7M5 6.5l3 3 3-3M3 11v2h10v-2" />
  </Icon>
);
export const ExportIcon = (p: P) => (
  <Icon {...p}>
    <path d="M8 9.5v-7M5 5.5l3-3 3 3M3 11v2h10v-2" />
  </Icon>
);
export const SaveIcon = (p: P) => (
  <Icon {...p}>
    <path d="M3 3h8l2 2v8H3z" />
    <path d="M5.5 3v3h5V3M5.5 13V9.5h5V13" />
  </Icon>
);
export const PlayIcon = (p: P) => (
  <Icon {...p}>
    <path d="M5 3.5v9l7-4.5z" fill="currentColor" />
  </Icon>
);
export const StopIcon = (p: P) => (
  <Icon {...p}>
    <rect x="4" y="4" width="8" height="8" rx="1" fill="currentColor" />
  </Icon>
);
export const HelpIcon = (p: P) => (
  <Icon {...p}>
    <circle cx="8" cy="8" r="5.5" />
    <path d="M6.5 6.4a1.6 1.6 0 1 1 2.2 1.5c-.5.2-.7.6-.7 1.1M8 11v.1" />
  </Icon>
);
export const CopyIcon = (p: P) => (
  <Icon {...p}>
    <rect x="5.5" y="5.5" width="7.5" height="7.5" rx="1" />
    <path d="M10.5 5.5V3.5a.5.5 0 0 0-.5-.5H3.5a.5.5 0 0 0-.5.5V10a.5.5 0 0 0 .5.5h2" />
  </Icon>
);
export const ColumnsIcon = (p: P) => (
  <Icon {...p}>
    <rect x="2.5" y="3" width="11" height="10" rx="1.5" />
    <path d="M6.2 3v10M9.8 3v10" />
  </Icon>
);
export const PlusIcon = (p: P) => (
  <Icon {...p}>
    <path d="M8 3v10M3 8h10" />
  </Icon>
);
export const LockIcon = (p: P) => (
  <Icon {...p}>
    <rect x="3.5" y="7" width="9" height="6.5" rx="1.5" />
    <path d="M5.5 7V5a2.5 2.5 0 015 0v2" />
  </Icon>
);
export const UnlockIcon = (p: P) => (
  <Icon {...p}>
    <rect x="3.5" y="7" width="9" height="6.5" rx="1.5" />
    <path d="M5.5 7V5a2.5 2.5 0 014.8-1" />
  </Icon>
);
export const PanelIcon = (p: P) => (
  <Icon {...p}>
    <rect x="2" y="3" width="12" height="10" rx="1.5" />
    <path d="M2 6h12" />
  </Icon>
);
export const Spinner = ({ size = 14 }: { size?: number }) => (
  <span className="spinner" style={{ width: size, height: size }} aria-hidden="true" />
);
