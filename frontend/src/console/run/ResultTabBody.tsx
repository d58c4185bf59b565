// A plain view of one result tab: its status line and, when it has rows, a simple table.

import { useTranslation } from 'react-i18next';
import type { ResultTab } from '../../shell/workspace/workspaceTab.ts';

// A plain table draws every row it gets; the first page is enough to read a result.
const SHOWN_ROWS = 500;

function cellText(value: unknown): string {
  if (value === null || value === undefined) return 'NULL';
  return typeof value === 'string' ? value : JSON.stringify(value);
}

export function ResultTabBody({ result }: { result: ResultTab | undefined }) {
  const { t } = useTranslation();
  if (!result) return <div className="result-body result-empty">{t('query.noActiveResult')}</div>;
  const answer = result.result;
  const state = result.isError ? 'error' : result.isExecuting ? 'executing' : 'success';
  return (
    <div className="result-body">
      <div className={`result-status ${state}`} data-testid="result-status" role="status">
        {result.status || t('query.ready')}
      </div>
      {answer && answer.columns.length > 0 ? (
        <div className="result-table-scroll">
          <table className="result-table" data-testid="result-table">
            <thead>
              <tr>
                <th>#</th>
                {answer.columns.map((column, index) => (
                  <th key={index} title={result.columnDetails?.[column]}>
                    {column}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {answer.rows.slice(0, SHOWN_ROWS).map((row, rowIndex) => (
                <tr key={rowIndex}>
                  <td className="row-number">{rowIndex + 1}</td>
                  {row.map((value, columnIndex) => (
                    <td key={columnIndex} className={value === null ? 'null' : undefined}>
                      {cellText(value)}
                    </td>
                  ))}
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      ) : null}
    </div>
  );
}
