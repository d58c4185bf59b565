import { Component, type ErrorInfo, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import './errorBoundary.css';
import { errorText } from './errorText.ts';

function ErrorFallback({ error, onRetry }: { error: unknown; onRetry: () => void }) {
  const { t } = useTranslation();
  return (
    <div className="error-boundary" role="alert" data-testid="error-boundary">
      <h1>{t('errorBoundary.title')}</h1>
      <p className="error-boundary-message" data-testid="error-boundary-message">
        {errorText(error)}
      </p>
      <button type="button" className="secondary error-boundary-retry" data-testid="error-boundary-retry" onClick={onRetry}>
        {t('errorBoundary.retry')}
      </button>
    </div>
  );
}

interface State {
  failed: boolean;
  error: unknown;
}

/** Shows the failure of a view instead of a blank window; Retry renders the view again. */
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
