// One modal at a time: alerts and confirmations wait in a first-in-first-out queue so
// that two errors raised together never hide each other.

import { create } from 'zustand';

export type DialogKind = 'info' | 'warning' | 'error';
export type ActionStyle = 'primary' | 'secondary' | 'danger';

export interface DialogAction<T> {
  label: string;
  value: T;
  style: ActionStyle;
  isDefault?: boolean;
}

export interface AlertOptions {
  title: string;
  /** A short line under the title. */
  subtitle?: string;
  message: string;
  kind: DialogKind;
}

export interface ConfirmOptions<T> {
  title: string;
  message: string;
  actions: DialogAction<T>[];
  cancelLabel?: string;
}

export type DialogRequest =
  | ({ id: number; type: 'alert'; resolve: () => void } & AlertOptions)
  | ({
      id: number;
      type: 'confirm';
      resolve: (value: unknown) => void;
      actions: DialogAction<unknown>[];
      cancelLabel?: string;
    } & Omit<ConfirmOptions<unknown>, 'actions' | 'cancelLabel'>);

interface DialogQueueState {
  queue: DialogRequest[];
  push(request: DialogRequest): void;
  /** Closes the dialog on screen, answering `value` (undefined for a dismissal). */
  settleCurrent(value?: unknown): void;
}

export const useDialogQueue = create<DialogQueueState>((set, get) => ({
  queue: [],
  push: (request) => set((state) => ({ queue: [...state.queue, request] })),
  settleCurrent: (value) => {
    const [current, ...rest] = get().queue;
    if (!current) return;
    set({ queue: rest });
    if (current.type === 'alert') current.resolve();
    else current.resolve(value);
  },
}));

let nextId = 1;

export function alert(options: AlertOptions): Promise<void> {
  return new Promise((resolve) => {
    useDialogQueue.getState().push({ ...options, id: nextId++, type: 'alert', resolve });
  });
}

/** Resolves with the chosen action's value, or undefined when dismissed or cancelled. */
export function confirm<T>(options: ConfirmOptions<T>): Promise<T | undefined> {
  return new Promise((resolve) => {
    useDialogQueue.getState().push({
      id: nextId++,
      type: 'confirm',
      title: options.title,
      message: options.message,
      actions: options.actions as DialogAction<unknown>[],
      ...(options.cancelLabel === undefined ? {} : { cancelLabel: options.cancelLabel }),
      resolve: resolve as (value: unknown) => void,
    });
  });
}
