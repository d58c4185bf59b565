import { useTranslation } from 'react-i18next';
import { isActiveJob, useResultExportJobs, type ResultExportJob } from './jobsStore.ts';
import { cancelResultExport } from './resultExport.ts';
import { formatCount } from './translate.ts';

function JobPanel({ job }: { job: ResultExportJob }) {
  const { t } = useTranslation();
  const remove = useResultExportJobs((state) => state.remove);
  const active = isActiveJob(job);
  const rows = formatCount(job.rowsExported);
  const detail = job.cancelling
    ? t('dataResult.exportCancelling')
    : job.message ||
      (job.phase === 'starting' ? t('dataResult.exportStarting') : t('dataResult.exportProgress', { count: rows }));
  return (
    <section className={`transfer-panel transfer-job transfer-job-${job.phase}`} data-testid="export-job" data-phase={job.phase}>
      <header className="transfer-panel-header">
        <span className="transfer-panel-title">{job.name}</span>
        {!active && (
          <button type="button" className="transfer-close" aria-label={t('common.close')} title={t('common.close')} onClick={() => remove(job.id)}>
            ×
          </button>
        )}
      </header>
      <div className="transfer-panel-detail" data-testid="export-job-detail">
        {detail}
      </div>
      {active && (
        <div className="transfer-bar transfer-bar-sweep">
          <div className="transfer-bar-fill" />
        </div>
      )}
      <footer className="transfer-panel-footer">
        <span>{t('dataResult.exportRowsProcessed', { count: rows })}</span>
        {active && (
          <button type="button" className="transfer-cancel" disabled={job.cancelling} onClick={() => void cancelResultExport(job.id)}>
            {job.cancelling ? t('dataResult.exportCancellingShort') : t('common.cancel')}
          </button>
        )}
      </footer>
    </section>
  );
}

export function ResultExportPanels() {
  const jobs = useResultExportJobs((state) => state.jobs);
  const shown = jobs.filter((job) => job.phase !== 'choosing');
  if (shown.length === 0) return null;
  return (
    <div className="transfer-jobs" data-testid="export-jobs">
      {shown.map((job) => (
        <JobPanel key={job.id} job={job} />
      ))}
    </div>
  );
}
