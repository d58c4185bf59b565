import { Component, type ErrorInfo, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

function ErrorFallback({ error, onRetry }: { error: unknown; onRetry: () => void }) {
  const { t } = useTranslation();
  const message = error instanceof Error && error.message ? error.message : t('common.unknownError');
  return (
    <div className="error-boundary" role="alert" data-testid="error-boundary">
      <h1>{t('errorBoundary.title')}</h1>
      <p className="muted">{message}</p>
      <button type="button" className="secondary" onClick={onRetry}>
        {t('errorBoundary.retry')}
      </button>
    </div>
  );
}

interface State {
  failed: boolean;
  error: unknown;
}

export class ErrorBoundary extends Component<{ children: ReactNode }, State> {
  override state: State = { failed: false, error: null };

  static getDerivedStateFromError(error: unknown): State {
    return { failed: true, error };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('view failed to render', error, info.componentStack);
  }

  override render(): ReactNode {
    if (this.state.failed) {
      return <ErrorFallback error={this.state.error} onRetry={() => this.setState({ failed: false, error: null })} />;
    }
    return this.props.children;
  }
}
