// The shared code view, for DDL tabs, cell details and other read-only or small editors.

export { CodeView, type CodeViewProps, type CodeLanguage } from './CodeView.tsx';
