// Line icons of the connections pane and dialog (16px grid, stroke follows currentColor).

import { LineIcon, type LineIconProps } from '../../ui/LineIcon.tsx';

// This family's size and stroke; a caller may still set either.
function Icon({ size = 14, strokeWidth = 1.5, ...rest }: LineIconProps) {
  return <LineIcon size={size} strokeWidth={strokeWidth} {...rest} />;
}

export const ChevronIcon = (props: { size?: number; className?: string }) => (
  <Icon {...props}>
    <path d="M6 4l4 4-4 4" />
  </Icon>
);

export const DatabaseIcon = (props: { size?: number; className?: string }) => (
  <Icon {...props}>
    <ellipse cx="8" cy="4" rx="5" ry="2" />
    <path d="M3 4v8c0 1.1 2.2 2 5 2s5-.9 5-2V4" />
    <path d="M3 8c0 1.1 2.2 2 5 2s5-.9 5-2" />
  </Icon>
);

export const LockIcon = (props: { size?: number; className?: string }) => (
  <Icon {...props}>
    <rect x="3.5" y="7" width="9" height="6.5" rx="1.5" />
    <path d="M5.5 7V5a2.5 2.5 0 015 0v2" />
  </Icon>
);

export const RefreshIcon = (props: { size?: number; className?: string }) => (
  <Icon {...props}>
    <path d="M13 8a5 5 0 11-1.5-3.55" />
    <path d="M13 2.5v2.5h-2.5" />
  </Icon>
);

export const PencilIcon = (props: { size?: number; className?: string }) => (
  <Icon {...props}>
    <path d="M10.5 2.5l3 3-8 8H2.5v-3z" />
  </Icon>
);

export const PlusIcon = (props: { size?: number; className?: string }) => (
  <Icon {...props}>
    <path d="M8 3v10M3 8h10" />
  </Icon>
);

export const SearchIcon = (props: { size?: number; className?: string }) => (
  <Icon {...props}>
    <circle cx="7" cy="7" r="4.5" />
    <path d="M10.5 10.5L14 14" />
  </Icon>
);

export const CloseIcon = (props: { size?: number; className?: string }) => (
  <Icon {...props}>
    <path d="M4 4l8 8M12 4l-8 8" />
  </Icon>
);

export const LocateIcon = (props: { size?: number; className?: string }) => (
  <Icon {...props}>
    <circle cx="8" cy="8" r="4.5" />
    <circle cx="8" cy="8" r="1.2" fill="currentColor" stroke="none" />
    <path d="M8 1.5v2M8 12.5v2M1.5 8h2M12.5 8h2" />
  </Icon>
);

export const SidebarCollapseIcon = (props: { size?: number; className?: string }) => (
  <Icon {...props}>
    <rect x="2" y="2.5" width="12" height="11" rx="2" />
    <path d="M6 2.5v11M10.5 6.5L9 8l1.5 1.5" />
  </Icon>
);

export const TunnelIcon = (props: { size?: number; className?: string }) => (
  <Icon {...props}>
    <path d="M2 13V8a6 6 0 0112 0v5" />
    <path d="M5 13V8.5a3 3 0 016 0V13" />
  </Icon>
);

export const Spinner = ({ size = 12 }: { size?: number }) => (
  <span className="conn-spinner" style={{ width: size, height: size }} aria-hidden="true" />
);
