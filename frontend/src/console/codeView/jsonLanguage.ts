// Highlighting for JSON text in code views: keys, strings, numbers and literals.

import { StreamLanguage, type StringStream } from '@codemirror/language';

function readString(stream: StringStream): void {
  let escaped = false;
  for (let next = stream.next(); next !== undefined; next = stream.next()) {
    if (next === '"' && !escaped) return;
    escaped = !escaped && next === '\\';
  }
}

export const jsonLanguage = StreamLanguage.define<null>({
  name: 'json',
  startState: () => null,
  token(stream) {
    if (stream.eatSpace()) return null;
    if (stream.peek() === '"') {
      stream.next();
      readString(stream);
      return stream.match(/^\s*:/, false) ? 'propertyName' : 'string';
    }
    if (stream.match(/^-?\d+(\.\d+)?([eE][+-]?\d+)?/)) return 'number';
    if (stream.match(/^(true|false)\b/)) return 'bool';
    if (stream.match(/^null\b/)) return 'null';
    if (stream.match(/^[{}[\]]/)) return 'bracket';
    if (stream.match(/^[,:]/)) return 'punctuation';
    stream.next();
    return null;
  },
});
