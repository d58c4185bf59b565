import { describe, expect, it } from 'vitest';
import type { WorkspaceTab } from '../../shell/workspace/workspaceTab.ts';
import { withNewDefaultLimit } from './defaultLimit.ts';

const tab = (id: string, limit: number | undefined, resultLimits: (number | undefined)[] = []): WorkspaceTab => ({
  id,
  type: resultLimits.length ? 'script' : 'table',
  name: id,
  dbName: 'db',
  query: '',
  ...(limit === undefined ? {} : { limit }),
  ...(resultLimits.length ? { resultTabs: resultLimits.map((value, index) => ({ id: `${id}-${index}`, name: `Result ${index + 1}`, ...(value === undefined ? {} : { limit: value }) })) } : {}),
});

describe('a new default page size', () => {
  it('reaches limits that were unset or the old default, and no others', () => {
    const after = withNewDefaultLimit([tab('a', 200), tab('b', 50), tab('c', undefined), tab('s', undefined, [200, 75, undefined])], 200, 500);
    expect(after.map((t) => t.limit)).toStrictEqual([500, 50, 500, 500]);
    expect(after[3]?.resultTabs?.map((r) => r.limit)).toStrictEqual([500, 75, 500]);
  });
});
