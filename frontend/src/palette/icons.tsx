// Icons of the palette rows; the shared ones come from the workspace set.

import type { SVGProps } from 'react';
import { ColumnsIcon, DatabaseIcon, ScriptIcon, TableIcon } from '../shell/workspace/icons.tsx';
import { LineIcon } from '../ui/LineIcon.tsx';
import type { SearchResultType } from './searchResults.ts';

type P = SVGProps<SVGSVGElement> & { size?: number };

export const ServerIcon = (p: P) => (
  <LineIcon strokeWidth={1.4} {...p}>
    <rect x="2.5" y="3" width="11" height="4" rx="1" />
    <rect x="2.5" y="9" width="11" height="4" rx="1" />
    <path d="M5 5h.01M5 11h.01" />
  </LineIcon>
);

export function ResultTypeIcon({ type, color }: { type: SearchResultType; color?: string | undefined }) {
  const style = color ? { color } : undefined;
  switch (type) {
    case 'database':
      return <DatabaseIcon size={15} style={style} />;
    case 'table':
      return <TableIcon size={15} style={style} />;
    case 'script':
      return <ScriptIcon size={15} style={style} />;
    case 'connection':
      return <ServerIcon size={15} style={style} />;
  }
}

export { ColumnsIcon };
