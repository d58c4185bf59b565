// Builds the app together with the grid harness page (development only):
//   npx vite build --config bench/grid/vite.config.ts --outDir /tmp/grid-dist
import react from '@vitejs/plugin-react';
import { resolve } from 'node:path';
import { defineConfig } from 'vite';

const root = resolve(import.meta.dirname, '../..');

export default defineConfig({
  root,
  base: '/',
  plugins: [react()],
  build: {
    emptyOutDir: true,
    sourcemap: false,
    rollupOptions: {
      input: { main: resolve(root, 'index.html'), harness: resolve(root, 'bench/grid/harness.html') },
    },
  },
});
