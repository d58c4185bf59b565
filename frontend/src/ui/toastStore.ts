// One global toast line: a new message replaces the one on screen and restarts its timer.

import { create } from 'zustand';

export const DEFAULT_TOAST_MS = 2000;

interface ToastState {
  message: string | null;
  /** Changes with every message so that a repeated text still restarts the timer. */
  serial: number;
  show(message: string, durationMs: number): void;
  hide(serial: number): void;
}

let timer: ReturnType<typeof setTimeout> | null = null;

export const useToastStore = create<ToastState>((set, get) => ({
  message: null,
  serial: 0,
  show: (message, durationMs) => {
    const serial = get().serial + 1;
    set({ message, serial });
    if (timer !== null) clearTimeout(timer);
    timer = setTimeout(() => get().hide(serial), durationMs);
  },
  hide: (serial) => {
    if (get().serial !== serial) return;
    timer = null;
    set({ message: null });
  },
}));

export function showToast(message: string, durationMs: number = DEFAULT_TOAST_MS): void {
  useToastStore.getState().show(message, durationMs);
}
