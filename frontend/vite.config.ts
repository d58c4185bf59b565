import react from '@vitejs/plugin-react';
import { join } from 'node:path';
import { defineConfig } from 'vitest/config';

const junitDir = process.env.PELLORY_JUNIT_DIR;

export default defineConfig({
  base: '/',
  plugins: [react()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // The backend embeds these files; keep the set small and fully static.
    sourcemap: false,
  },
  test: {
    include: ['src/**/*.test.{ts,tsx}'],
    // The MySQL parser's first use builds its tables; on a loaded machine that alone can take seconds.
    testTimeout: 20_000,
    environment: 'node',
    reporters: junitDir ? ['default', 'junit'] : ['default'],
    ...(junitDir ? { outputFile: { junit: join(junitDir, 'vitest.xml') } } : {}),
  },
});
