import { beforeAll, describe, expect, it } from 'vitest';
import { initI18n } from '../i18n/index.ts';
import { exportErrorText } from './exportErrors.ts';

beforeAll(async () => {
  await initI18n('en');
});

describe('result export failure texts', () => {
  it.each([
    ['selected result row identity is missing; refresh the result and try again', 'The result is missing source-value verification details. Refresh it before exporting.'],
    ['selected result rows changed; refresh the result and try again', 'The selected data has changed. Refresh the results and select the rows again.'],
    ['selected result columns changed; refresh the result and try again', 'The selected data has changed. Refresh the results and select the rows again.'],
    ['selected result rows are missing; refresh the result and try again', 'The selected data has changed. Refresh the results and select the rows again.'],
    ['export source database changed; refresh the result and try again', 'The query database has changed. Refresh the results before exporting.'],
    ['Invalid selected export rows', 'Invalid selected export rows'],
    ['only read queries can be exported', 'only read queries can be exported'],
    ['selected results', 'selected results'],
  ])('shows %j as %j', (backend, shown) => {
    expect(exportErrorText(backend)).toBe(shown);
  });
});
