import { useTranslation } from 'react-i18next';
import { hostServices } from '../ui/hostServices.ts';
import { PRODUCT_WEBSITE, websiteHost } from './productInfo.ts';
import { formatBytes, progressWidth, releaseDate, releaseNotes } from './updateFormat.ts';
import { UPDATES_NOT_CONFIGURED, useUpdateStore } from './updateStore.ts';

const stripV = (version: string) => version.replace(/^v/i, '');

function DownloadArea() {
  const { t } = useTranslation();
  const state = useUpdateStore();
  if (state.downloadStatus === 'downloading') {
    const bytes = state.totalBytes > 0 ? `${formatBytes(state.downloadedBytes)} / ${formatBytes(state.totalBytes)}` : formatBytes(state.downloadedBytes);
    return (
      <div className="sd-download" data-testid="update-progress">
        <div className="sd-download-line">
          <span>{t('settings.about.downloadedPercent', { percent: Math.floor(state.downloadProgress) })}</span>
          <span className="sd-muted">{state.downloadSpeedText ? `${bytes} · ${state.downloadSpeedText}` : bytes}</span>
        </div>
        <div className="sd-progress">
          <div className="sd-progress-bar" style={{ width: `${progressWidth(state.downloadProgress)}%` }} />
        </div>
        <div className="sd-actions">
          <button type="button" className="sd-button" data-testid="update-cancel-download" onClick={() => void state.cancelDownload()}>
            {t('settings.about.cancelDownload')}
          </button>
        </div>
      </div>
    );
  }
  if (state.downloadStatus === 'completed') {
    return (
      <div className="sd-download" data-testid="update-completed">
        <span>{t('settings.about.packageDownloaded')}</span>
        {state.downloadError && <div className="sd-error">{state.downloadError}</div>}
        <div className="sd-actions">
          <button type="button" className="sd-button sd-primary" data-testid="update-install" onClick={() => void state.install()}>
            {t('settings.about.installNow')}
          </button>
          <button type="button" className="sd-button" onClick={() => void state.showInFolder()}>
            {t('settings.about.showInFolder')}
          </button>
          <button type="button" className="sd-button" onClick={() => void state.downloadViaBrowser()}>
            {t('settings.about.downloadViaBrowser')}
          </button>
        </div>
      </div>
    );
  }
  const failed = state.downloadStatus === 'error';
  return (
    <div className="sd-download">
      {failed && (
        <div className="sd-error" data-testid="update-download-error">
          {state.downloadError || t('settings.about.downloadFailed')}
        </div>
      )}
      <div className="sd-actions">
        <button type="button" className="sd-button sd-primary" data-testid="update-download" onClick={() => void state.startDownload()}>
          {failed ? t('settings.about.retry') : t('settings.about.downloadNow')}
        </button>
        <button type="button" className="sd-button" onClick={() => void state.downloadViaBrowser()}>
          {t('settings.about.downloadViaBrowser')}
        </button>
        {state.updateInfo?.releasePageURL && (
          <button type="button" className="sd-button" onClick={() => void state.openReleasePage()}>
            {t('settings.about.releaseNotes')}
          </button>
        )}
        {state.updateInfo && (
          <button type="button" className="sd-button" data-testid="update-ignore" onClick={() => void state.ignoreVersion(state.updateInfo?.latestVersion ?? '')}>
            {t('settings.about.ignoreVersion')}
          </button>
        )}
      </div>
    </div>
  );
}

function UpdateBanner() {
  const { t, i18n } = useTranslation();
  const info = useUpdateStore((state) => state.updateInfo);
  if (!info) return null;
  const notes = releaseNotes(info, i18n.language);
  return (
    <div className="sd-update-banner" data-testid="update-banner">
      <div className="sd-update-title">
        <strong>{`${t('settings.about.updateAvailable')}: v${stripV(info.latestVersion)}`}</strong>
        <span className="sd-badge sd-badge-accent">{t('settings.about.newBadge')}</span>
      </div>
      {info.publishedAt && <div className="sd-muted">{`${t('settings.about.releasedOn')}${releaseDate(info.publishedAt)}`}</div>}
      {notes && <pre className="sd-release-notes">{notes}</pre>}
      <DownloadArea />
    </div>
  );
}

export function AboutTab() {
  const { t } = useTranslation();
  const status = useUpdateStore((state) => state.status);
  const error = useUpdateStore((state) => state.error);
  const version = useUpdateStore((state) => state.appVersion);
  const autoCheck = useUpdateStore((state) => state.autoCheck);
  const updateInfo = useUpdateStore((state) => state.updateInfo);
  const check = useUpdateStore((state) => state.checkForUpdates);
  const setAutoCheck = useUpdateStore((state) => state.setAutoCheck);
  const checking = status === 'checking';
  const notConfigured = error === UPDATES_NOT_CONFIGURED;

  return (
    <div className="sd-section" data-testid="settings-about">
      <div className="sd-about-identity">
        <span className="sd-mark" aria-hidden="true">
          {t('app.name').slice(0, 1)}
        </span>
        <div>
          <h3>{t('app.name')}</h3>
          <p>{t('settings.about.blurb')}</p>
        </div>
      </div>
      {status === 'available' && <UpdateBanner />}
      {status === 'upToDate' && (
        <div className="sd-notice sd-notice-ok" data-testid="update-up-to-date">
          {`${t('settings.about.upToDate')} (v${stripV(updateInfo?.currentVersion || version)})`}
        </div>
      )}
      {status === 'error' && (
        <div className="sd-notice sd-notice-error" data-testid="update-check-error">
          <span>{notConfigured ? t('chrome.updatesNotConfigured') : error || t('settings.about.checkFailed')}</span>
          {!notConfigured && (
            <button type="button" className="sd-button sd-button-small" onClick={() => void check(true)}>
              {t('settings.about.retry')}
            </button>
          )}
        </div>
      )}
      <div className="sd-about-rows">
        <div className="sd-about-row">
          <span className="sd-about-key">{t('settings.about.version')}</span>
          <span data-testid="about-version">{`v${stripV(version)}`}</span>
          <button type="button" className={`sd-button sd-button-small${checking ? ' is-spinning' : ''}`} data-testid="about-check" disabled={checking} onClick={() => void check(true)}>
            {checking ? t('settings.about.checking') : t('settings.about.checkForUpdates')}
          </button>
        </div>
        <label className="sd-about-row">
          <span className="sd-about-key">{t('settings.about.autoCheck')}</span>
          <input type="checkbox" data-testid="about-auto-check" checked={autoCheck} onChange={(event) => void setAutoCheck(event.target.checked)} />
          <span className="sd-field-hint">{t('settings.about.autoCheckHint')}</span>
        </label>
        {PRODUCT_WEBSITE && (
          <div className="sd-about-row">
            <span className="sd-about-key">{t('settings.about.website')}</span>
            <span>{websiteHost(PRODUCT_WEBSITE)}</span>
          </div>
        )}
      </div>
      {PRODUCT_WEBSITE && (
        <div className="sd-actions">
          <button type="button" className="sd-button" onClick={() => void hostServices.openUrl(PRODUCT_WEBSITE).catch((error: unknown) => console.error('Failed to open website', error))}>
            {t('settings.about.openWebsite')}
          </button>
        </div>
      )}
    </div>
  );
}
