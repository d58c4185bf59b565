// The dialog that creates, edits, tests and deletes a saved connection.

import { useLayoutEffect, useId, useRef, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import type { ConnectionConfig } from '../../bridge/records.ts';
import { Tooltip } from '../../ui/Tooltip.tsx';
import { useConnectionDialogStore } from './connectionDialogStore.ts';
import { DEFAULT_SSH_PORT, TLS_MODES, tlsModeOf, type TlsMode } from './connectionRecord.ts';
import { hostServices } from '../../ui/hostServices.ts';
import { CloseIcon, Spinner } from './icons.tsx';
import './connections.css';

type TextKey =
  | 'name'
  | 'host'
  | 'port'
  | 'user'
  | 'password'
  | 'sshHost'
  | 'sshPort'
  | 'sshUser'
  | 'sshPassword'
  | 'sshKeyPath'
  | 'tlsCaFile'
  | 'tlsCertFile'
  | 'tlsKeyFile';

// A few ready colours beside the free picker; the picker still takes any colour.
const COLOR_PRESETS = ['#5ea9c6', '#4a7bb7', '#7b68c8', '#c05fa8', '#d9534f', '#e08a3c', '#d4b23a', '#4caf7a', '#6b7b8a'];

const noTextHelp = { spellCheck: false, autoCorrect: 'off', autoCapitalize: 'off', autoComplete: 'off' } as const;

function Section({ title, note, children }: { title: string; note: string; children: ReactNode }) {
  return (
    <section className="conn-form-section">
      <header className="conn-form-section-head">
        <h3>{title}</h3>
        <p>{note}</p>
      </header>
      <div className="conn-form-fields">{children}</div>
    </section>
  );
}

function TextField({
  field,
  label,
  placeholder,
  secret,
  wide,
  autoFocus,
  onEmpty,
  browse,
}: {
  field: TextKey;
  label: string;
  placeholder: string;
  secret?: boolean;
  wide?: boolean;
  autoFocus?: boolean;
  /** What an emptied field turns back into. */
  onEmpty?: string;
  /** A file path: a button beside the field picks the file. */
  browse?: boolean;
}) {
  const id = useId();
  const value = useConnectionDialogStore((state) => state.draft[field] ?? '');
  const updateDraft = useConnectionDialogStore((state) => state.updateDraft);
  const { t } = useTranslation();
  const input = (
      <input
        id={id}
        type={secret ? 'password' : 'text'}
        value={value}
        placeholder={placeholder}
        data-testid={`connection-field-${field}`}
        autoFocus={autoFocus}
        {...noTextHelp}
        {...(secret ? { autoComplete: 'new-password' } : {})}
        onChange={(event) => {
          const next = event.target.value;
          if (next === '' && onEmpty !== undefined) {
            updateDraft({ [field]: onEmpty } as Partial<ConnectionConfig>);
            // Selected, so the next key press replaces the restored value; unless the focus has
            // moved on meanwhile, which select() would pull back here.
            const input = event.target;
            requestAnimationFrame(() => {
              if (input.ownerDocument.activeElement === input) input.select();
            });
            return;
          }
          updateDraft({ [field]: next } as Partial<ConnectionConfig>);
        }}
      />
  );
  const pick = async () => {
    const path = await hostServices.openFile({ title: t('connection.chooseTlsFile', { what: label }), defaultPath: value });
    if (path) updateDraft({ [field]: path } as Partial<ConnectionConfig>);
  };
  return (
    <div className={`conn-field${wide ? ' wide' : ''}`}>
      <label htmlFor={id}>{label}</label>
      {browse ? (
        <div className="conn-file-row">
          {input}
          <button type="button" className="conn-browse" data-testid={`connection-browse-${field}`} onClick={() => void pick()}>
            {t('connection.browseFile')}
          </button>
        </div>
      ) : (
        input
      )}
    </div>
  );
}

function CheckField({
  field,
  label,
  hint,
}: {
  field: 'isReadOnly' | 'useSsh' | 'allowPublicKeyRetrieval';
  label: string;
  hint: string;
}) {
  const checked = useConnectionDialogStore((state) => !!state.draft[field]);
  const updateDraft = useConnectionDialogStore((state) => state.updateDraft);
  return (
    <label className="conn-check wide">
      <input
        type="checkbox"
        checked={checked}
        data-testid={`connection-field-${field}`}
        onChange={(event) => updateDraft({ [field]: event.target.checked })}
      />
      <span className="conn-check-text">
        <span className="conn-check-label">{label}</span>
        <span className="conn-check-hint">{hint}</span>
      </span>
    </label>
  );
}

function TlsFields() {
  const { t } = useTranslation();
  const id = useId();
  const mode = useConnectionDialogStore((state) => tlsModeOf(state.draft));
  const updateDraft = useConnectionDialogStore((state) => state.updateDraft);
  const verifies = mode === 'verifyCa' || mode === 'verifyIdentity';
  return (
    <>
      <div className="conn-field wide">
        <label htmlFor={id}>{t('connection.tlsMode')}</label>
        <select
          id={id}
          value={mode}
          data-testid="connection-field-tlsMode"
          onChange={(event) => updateDraft({ tlsMode: event.target.value as TlsMode })}
        >
          {TLS_MODES.map((option) => (
            <option key={option} value={option}>
              {t(`connection.tlsMode.${option}`)}
            </option>
          ))}
        </select>
        <p className="conn-field-hint" data-testid="connection-tls-hint">
          {t(`connection.tlsModeHint.${mode}`)}
        </p>
      </div>
      {verifies && (
        <TextField field="tlsCaFile" label={t('connection.tlsCaFile')} placeholder={t('connection.tlsCaFilePlaceholder')} wide browse />
      )}
      {mode !== 'disabled' && (
        <>
          <TextField field="tlsCertFile" label={t('connection.tlsCertFile')} placeholder={t('connection.tlsCertFilePlaceholder')} wide browse />
          <TextField field="tlsKeyFile" label={t('connection.tlsKeyFile')} placeholder={t('connection.tlsKeyFilePlaceholder')} wide browse />
        </>
      )}
      <CheckField field="allowPublicKeyRetrieval" label={t('connection.allowPublicKeyRetrieval')} hint={t('connection.allowPublicKeyRetrievalHint')} />
    </>
  );
}

function ColorField({ label }: { label: string }) {
  const id = useId();
  const color = useConnectionDialogStore((state) => state.draft.color ?? '');
  const updateDraft = useConnectionDialogStore((state) => state.updateDraft);
  return (
    <div className="conn-field wide">
      <label htmlFor={id}>{label}</label>
      <div className="conn-color-row">
        <input
          id={id}
          type="color"
          className="conn-color-input"
          value={/^#[0-9a-f]{6}$/i.test(color) ? color : '#5ea9c6'}
          data-testid="connection-field-color"
          onChange={(event) => updateDraft({ color: event.target.value })}
        />
        <div className="conn-color-presets" role="radiogroup" aria-label={label}>
          {COLOR_PRESETS.map((preset) => (
            <button
              key={preset}
              type="button"
              role="radio"
              aria-checked={preset.toLowerCase() === color.toLowerCase()}
              aria-label={preset}
              className="conn-color-swatch"
              style={{ background: preset }}
              onClick={() => updateDraft({ color: preset })}
            />
          ))}
        </div>
        <code className="conn-color-value">{color}</code>
      </div>
    </div>
  );
}

function DialogBody() {
  const { t } = useTranslation();
  const useSsh = useConnectionDialogStore((state) => state.draft.useSsh);
  const isNew = useConnectionDialogStore((state) => state.editing === null);
  return (
    <div className="conn-dialog-body">
      <Section title={t('connection.sectionGeneral')} note={t('connection.sectionGeneralNote')}>
        <TextField field="name" label={t('connection.name')} placeholder={t('connection.namePlaceholder')} wide autoFocus={isNew} />
      </Section>
      <Section title={t('connection.sectionDatabase')} note={t('connection.sectionDatabaseNote')}>
        <TextField field="host" label={t('connection.host')} placeholder={t('connection.hostPlaceholder')} />
        <TextField field="port" label={t('connection.port')} placeholder={t('connection.portPlaceholder')} />
        <TextField field="user" label={t('connection.user')} placeholder={t('connection.userPlaceholder')} />
        <TextField field="password" label={t('connection.password')} placeholder={t('connection.passwordPlaceholder')} secret />
      </Section>
      <Section title={t('connection.sectionTls')} note={t('connection.sectionTlsNote')}>
        <TlsFields />
      </Section>
      <Section title={t('connection.sectionSafety')} note={t('connection.sectionSafetyNote')}>
        <CheckField field="isReadOnly" label={t('connection.readOnly')} hint={t('connection.readOnlyHint')} />
        <CheckField field="useSsh" label={t('connection.sshTunnel')} hint={t('connection.sshTunnelHint')} />
        {useSsh && (
          <div className="conn-ssh wide" data-testid="connection-ssh-section">
            <h4>{t('connection.sshConfiguration')}</h4>
            <div className="conn-form-fields">
              <TextField field="sshHost" label={t('connection.sshHost')} placeholder={t('connection.sshHostPlaceholder')} />
              <TextField
                field="sshPort"
                label={t('connection.sshPort')}
                placeholder={t('connection.sshPortPlaceholder')}
                onEmpty={DEFAULT_SSH_PORT}
              />
              <TextField field="sshUser" label={t('connection.sshUser')} placeholder={t('connection.sshUserPlaceholder')} />
              <TextField
                field="sshPassword"
                label={t('connection.sshPassword')}
                placeholder={t('connection.sshPasswordPlaceholder')}
                secret
              />
              <TextField
                field="sshKeyPath"
                label={t('connection.sshKeyPath')}
                placeholder={t('connection.sshKeyPathPlaceholder')}
                wide
              />
            </div>
          </div>
        )}
      </Section>
      <Section title={t('connection.sectionAppearance')} note={t('connection.sectionAppearanceNote')}>
        <ColorField label={t('connection.colorTag')} />
      </Section>
    </div>
  );
}

function DialogFooter() {
  const { t } = useTranslation();
  const error = useConnectionDialogStore((state) => state.error);
  const testMessage = useConnectionDialogStore((state) => state.testMessage);
  const testing = useConnectionDialogStore((state) => state.testing);
  const saving = useConnectionDialogStore((state) => state.saving);
  const canDelete = useConnectionDialogStore((state) => !!state.editing?.id);
  const { test, remove } = useConnectionDialogStore.getState();
  return (
    <>
      {(error || testMessage) && (
        <div className="conn-dialog-messages" aria-live="polite">
          {error && (
            <p className="conn-message error" role="alert" data-testid="connection-dialog-error">
              {error}
            </p>
          )}
          {testMessage && (
            <p className={`conn-message ${testMessage.kind}`} data-testid="connection-test-message" data-kind={testMessage.kind}>
              {testMessage.text}
            </p>
          )}
        </div>
      )}
      <footer className="conn-dialog-footer">
        {canDelete && (
          <button type="button" className="danger-ghost" data-testid="connection-delete" onClick={() => void remove()}>
            {t('common.delete')}
          </button>
        )}
        <span className="conn-footer-gap" />
        <button
          type="button"
          className="secondary"
          data-testid="connection-test"
          disabled={testing}
          onClick={() => void test()}
        >
          {testing && <Spinner size={12} />}
          {testing ? t('connection.testing') : t('connection.testConnection')}
        </button>
        <button type="submit" className="primary" data-testid="connection-save" disabled={saving}>
          {t('connection.saveConnection')}
        </button>
      </footer>
    </>
  );
}

export function ConnectionDialog() {
  const { t } = useTranslation();
  const isOpen = useConnectionDialogStore((state) => state.isOpen);
  const isNew = useConnectionDialogStore((state) => state.editing === null);
  const titleId = useId();
  const dialogRef = useRef<HTMLFormElement>(null);

  useLayoutEffect(() => {
    if (!isOpen) return;
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    // Editing starts on the dialog itself so that the first key press does not edit a field.
    if (!dialogRef.current?.contains(document.activeElement)) dialogRef.current?.focus();
    return () => previous?.focus();
  }, [isOpen]);

  if (!isOpen) return null;
  const { close, save } = useConnectionDialogStore.getState();
  return createPortal(
    <div
      className="conn-dialog-backdrop"
      data-testid="connection-dialog-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) close();
      }}
    >
      <form
        ref={dialogRef}
        className="conn-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
        data-testid="connection-dialog"
        noValidate
        onSubmit={(event) => {
          event.preventDefault();
          void save();
        }}
        onKeyDown={(event) => {
          if (event.key !== 'Escape') return;
          event.preventDefault();
          close();
        }}
      >
        <header className="conn-dialog-head">
          <div>
            <h2 id={titleId}>{isNew ? t('connection.newConnection') : t('connection.editConnection')}</h2>
            <p>{t('connection.configureMysql')}</p>
          </div>
          <Tooltip content={t('common.close')}>
            <button
              type="button"
              className="conn-icon-button conn-dialog-close"
              aria-label={t('common.close')}
              data-testid="connection-dialog-close"
              onClick={close}
            >
              <CloseIcon size={14} />
            </button>
          </Tooltip>
        </header>
        <DialogBody />
        <DialogFooter />
      </form>
    </div>,
    document.body,
  );
}
