// Snippet bodies as the editor's snippet mechanism reads them.

/** Bare $1 / $0 tab stops become the editor's ${1} form; everything else is passed as written. */
export function editorTemplate(template: string): string {
  return template.replace(/(^|[^\\$])\$(\d+)/g, '$1${$2}');
}
