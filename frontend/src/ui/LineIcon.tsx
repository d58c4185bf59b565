// The frame of every line icon: a 16px grid whose strokes follow the text colour.

import type { ReactNode, SVGProps } from 'react';

export type LineIconProps = SVGProps<SVGSVGElement> & { size?: number; children: ReactNode };

export function LineIcon({ children, size = 16, strokeWidth = 1.4, ...rest }: LineIconProps) {
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 16 16"
      fill="none"
      stroke="currentColor"
      strokeWidth={strokeWidth}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
      {...rest}
    >
      {children}
    </svg>
  );
}
