// Lints the UI sources (../src, ../e2e) with the TypeScript rules, the hooks rules and one house
// rule: visible text comes from the catalogue, never a literal in JSX.
import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';

const LETTERS = '/[A-Za-z\\u3400-\\u9fff]/';

export default tseslint.config(
  { ignores: ['dist/**', 'lint/**', 'node_modules/**', 'test-results/**', 'bench/**'] },
  {
    files: ['src/**/*.{ts,tsx}', 'e2e/**/*.ts'],
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    plugins: { 'react-hooks': reactHooks },
    rules: {
      ...reactHooks.configs.recommended.rules,
      // Records that only extend another record name a wire type of their own.
      '@typescript-eslint/no-empty-object-type': ['error', { allowInterfaces: 'with-single-extends' }],
      // Effects of the editor and the grid run on purpose for a chosen subset of their inputs.
      'react-hooks/exhaustive-deps': 'off',
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_', ignoreRestSiblings: true }],
    },
  },
  {
    // Playwright fixtures call `use`, which is not React's hook.
    files: ['e2e/**/*.ts'],
    rules: { 'react-hooks/rules-of-hooks': 'off', 'no-empty-pattern': 'off' },
  },
  {
    files: ['src/**/*.tsx'],
    ignores: ['src/**/*.test.tsx'],
    rules: {
      'no-restricted-syntax': [
        'error',
        {
          selector: `JSXText[value=${LETTERS}]`,
          message: 'Visible text comes from the catalogue (t(...)), not a literal.',
        },
        {
          selector: `JSXAttribute[name.name=/^(title|aria-label|placeholder|alt)$/] > Literal[value=${LETTERS}]`,
          message: 'Visible text comes from the catalogue (t(...)), not a literal.',
        },
      ],
    },
  },
);
