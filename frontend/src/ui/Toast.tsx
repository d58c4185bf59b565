import { useToastStore } from './toastStore.ts';
import './ui.css';

/** The toast line; always mounted so screen readers hear each new message. */
export function Toast() {
  const message = useToastStore((state) => state.message);
  const serial = useToastStore((state) => state.serial);
  return (
    <div className="toast-region" role="status" aria-live="polite" data-testid="toast-region">
      {message !== null && (
        <div className="toast" key={serial} data-testid="toast">
          {message}
        </div>
      )}
    </div>
  );
}
