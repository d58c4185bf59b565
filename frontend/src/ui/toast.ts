export { showToast, DEFAULT_TOAST_MS } from './toastStore.ts';
export { Toast } from './Toast.tsx';
