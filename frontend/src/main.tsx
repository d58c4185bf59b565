import { StrictMode, useEffect } from 'react';
import { createRoot } from 'react-dom/client';
import { bridgeClient, host } from './bridge/client.ts';
import { DBService, StorageService, UpdateService } from './bridge/methods.ts';
import { TestService } from './bridge/testMethods.ts';
import { i18next, initI18n, loadSavedLocale } from './i18n/index.ts';
import { DETECTED_LOCALE } from './shell/settings/settingsRecord.ts';
import { useSettingsStore } from './shell/settings/settingsStore.ts';
import {
  applyFonts,
  applyTheme,
  installPaletteStyles,
  markPlatformFromBrowser,
  markPlatformFromHost,
  showWindowOnce,
  startThemeSync,
  syncBootWindowBackground,
} from './shell/theme/index.ts';
import { App } from './shell/App.tsx';
import './results/register.ts';
import './console/completion/register.ts';
import { selectionStores } from './results/selection/selectionStore.ts';
import { markMainViewPainted } from './shell/afterStart.ts';
import { installWindowDrag } from './shell/windowDrag.ts';
import { addSqlToHistory } from './shell/history/sqlHistory.ts';
import { tablesStores } from './shell/workspace/projectStores.ts';
import { closeTab, newConsole, openDdl, openTable } from './shell/workspace/workspaceActions.ts';
import { workspaceTabsStores } from './shell/workspace/workspaceTabsStore.ts';
import { ErrorBoundary } from './ui/ErrorBoundary.tsx';
import { hostServices } from './ui/hostServices.ts';
import './sidebar/register.ts';
import './console/commands/register.ts';
import './styles.css';
import './shell/theme/theme.css';
import './console/register.ts';
import './palette/register.ts';
import './copyForAi/register.ts';
import './transfer/register.ts';


// End-to-end tests drive the bridge and the settings through this handle. It grants nothing
// new: any script running in this page could import the same modules.
Object.assign(window, {
  __pellory: {
    bridge: bridgeClient(),
    host,
    hostServices,
    DBService,
    StorageService,
    UpdateService,
    TestService,
    settings: useSettingsStore,
    i18n: i18next,
    workspace: { openDdl, openTable, closeTab, newConsole, tabs: workspaceTabsStores, tables: tablesStores, addSqlToHistory },
    selection: selectionStores,
  },
});

const EDITABLE = 'input, textarea, [contenteditable=""], [contenteditable="true"], [contenteditable="plaintext-only"]';

// The web view's own menu (reload, inspect …) makes no sense in a desktop app; text fields keep theirs.
function suppressNativeContextMenu() {
  document.addEventListener('contextmenu', (event) => {
    const target = event.target instanceof Element ? event.target : null;
    if (!target?.closest(EDITABLE)) event.preventDefault();
  });
}

// The language detected from the platform is requested until the saved one is known.
const i18nReady = initI18n(DETECTED_LOCALE);

function MainView() {
  useEffect(() => {
    void markPlatformFromHost();
    const state = useSettingsStore.getState();
    void showWindowOnce(state);
    requestAnimationFrame(() => {
      // The frame after this callback is the first that shows the main view.
      setTimeout(markMainViewPainted, 0);
    });
  }, []);
  return (
    <ErrorBoundary>
      <App />
    </ErrorBoundary>
  );
}

async function boot() {
  markPlatformFromBrowser();
  suppressNativeContextMenu();
  installWindowDrag(hostServices);
  installPaletteStyles();
  void syncBootWindowBackground();

  await i18nReady;
  const settings = useSettingsStore.getState();
  await settings.ensureLoaded();
  const loaded = useSettingsStore.getState();
  await loadSavedLocale(loaded.locale);

  applyTheme(loaded);
  applyFonts(loaded);
  startThemeSync(useSettingsStore);

  const container = document.getElementById('root');
  if (!container) throw new Error('missing #root');
  createRoot(container).render(
    <StrictMode>
      <MainView />
    </StrictMode>,
  );
}

void boot();
