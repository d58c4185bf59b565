import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { bridgeClient, host } from './bridge/client.ts';
import { DBService, StorageService, UpdateService } from './bridge/methods.ts';
import { TestService } from './bridge/testMethods.ts';
import { changeLanguage, detectLanguage, initI18n, platformLanguages } from './i18n/index.ts';
import { App } from './shell/App.tsx';
import { hostServices } from './ui/hostServices.ts';
import './styles.css';

// End-to-end tests drive the bridge through this handle. It grants nothing new: any
// script running in this page could import the same modules.
Object.assign(window, {
  __pellory: { bridge: bridgeClient(), host, hostServices, DBService, StorageService, UpdateService, TestService },
});

async function boot() {
  const language = detectLanguage(platformLanguages());
  await initI18n(language);
  try {
    await changeLanguage(language);
  } catch (error) {
    console.error('failed to load the catalogue, staying in English', error);
  }
  const container = document.getElementById('root');
  if (!container) throw new Error('missing #root');
  createRoot(container).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}

void boot();
