import { useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { formatShortcutForDisplay, useShortcut } from '../shell/shortcuts/index.ts';

// Snippet syntax is code, the same in every language.
const TAB_STOPS = '$1, $2, $3';
const DEFAULT_PLACEHOLDER = '${1:default}';
const FINAL_CURSOR = '$0';
const SEPARATOR = ' — ';
const EXAMPLE = 'SELECT *\nFROM ${1:table_name}\nWHERE ${2:status = 1}\nORDER BY ${3:id} DESC\nLIMIT ${4:20} OFFSET ${5:0};$0';

const CARDS = [
  { id: 'isolatedTab', tone: 'accent' },
  { id: 'noDirectEdit', tone: 'danger' },
  { id: 'noCharts', tone: 'purple' },
  { id: 'instantFlow', tone: 'accent' },
] as const;

const SECTIONS = ['philosophy', 'snippets', 'workflows', 'faq'] as const;
type Section = (typeof SECTIONS)[number];

export function GuideTab({ onManageSnippets }: { onManageSnippets: () => void }) {
  const { t } = useTranslation();
  const refs = useRef<Partial<Record<Section, HTMLElement | null>>>({});
  const newConsole = formatShortcutForDisplay(useShortcut('newConsole'));
  const run = formatShortcutForDisplay(useShortcut('executeSql'));
  const navLabels: Record<Section, string> = {
    philosophy: t('settings.guide.navPhilosophy'),
    snippets: t('settings.guide.navSnippets'),
    workflows: t('settings.guide.navWorkflows'),
    faq: t('settings.guide.navFaq'),
  };
  const placeholders = [
    { code: TAB_STOPS, text: t('settings.guide.tabStopsDesc') },
    { code: DEFAULT_PLACEHOLDER, text: t('settings.guide.defaultDesc') },
    { code: FINAL_CURSOR, text: t('settings.guide.finalDesc') },
  ];
  const workflows = [
    { cap: t('settings.guide.workflowSearchKeys'), kind: 'key', title: t('settings.guide.workflowSearchTitle'), text: t('settings.guide.workflowSearchDesc') },
    { cap: newConsole, kind: 'key', title: t('settings.guide.workflowConsoleTitle'), text: t('settings.guide.workflowConsoleDesc', { run }) },
    { cap: t('settings.guide.workflowFilterTag'), kind: 'tag', title: t('settings.guide.workflowFilterTitle'), text: t('settings.guide.workflowFilterDesc') },
    { cap: t('settings.guide.workflowScriptsTag'), kind: 'tag', title: t('settings.guide.workflowScriptsTitle'), text: t('settings.guide.workflowScriptsDesc') },
  ];
  const faq = [
    { q: t('settings.guide.faqSearchScopeQ'), a: t('settings.guide.faqSearchScopeA') },
    { q: t('settings.guide.faqRefreshQ'), a: t('settings.guide.faqRefreshA') },
    { q: t('settings.guide.faqReadOnlyQ'), a: t('settings.guide.faqReadOnlyA') },
  ];
  const anchor = (section: Section) => (node: HTMLElement | null) => {
    refs.current[section] = node;
  };

  return (
    <div className="sd-section sd-guide" data-testid="settings-guide">
      <header className="sd-guide-hero">
        <h3>{t('settings.guide.title')}</h3>
        <p>{t('settings.guide.subtitle')}</p>
        <nav className="sd-guide-nav">
          {SECTIONS.map((section) => (
            <button key={section} type="button" className="sd-link" onClick={() => refs.current[section]?.scrollIntoView({ behavior: 'smooth', block: 'start' })}>
              {navLabels[section]}
            </button>
          ))}
        </nav>
      </header>

      <section ref={anchor('philosophy')}>
        <h4>{t('settings.guide.philosophyTitle')}</h4>
        <div className="sd-guide-cards">
          {CARDS.map((card) => (
            <article key={card.id} className="sd-guide-card">
              <span className={`sd-badge sd-badge-${card.tone}`}>{t(`settings.guide.${card.id}Badge`)}</span>
              <h5>{t(`settings.guide.${card.id}Title`)}</h5>
              <p>{t(`settings.guide.${card.id}Desc`)}</p>
            </article>
          ))}
        </div>
      </section>

      <section ref={anchor('snippets')}>
        <div className="sd-guide-section-head">
          <h4>{t('settings.guide.snippetsTitle')}</h4>
          <button type="button" className="sd-link" data-testid="guide-manage-snippets" onClick={onManageSnippets}>
            {t('settings.guide.manageSnippets')}
          </button>
        </div>
        <p>{t('settings.guide.snippetsIntro')}</p>
        <h5>{t('settings.guide.placeholdersTitle')}</h5>
        <ul className="sd-guide-list">
          {placeholders.map((item) => (
            <li key={item.code}>
              <code>{item.code}</code>
              {SEPARATOR}
              {item.text}
            </li>
          ))}
        </ul>
        <h5>{t('settings.guide.triggerTitle')}</h5>
        <p>{t('settings.guide.triggerDesc')}</p>
        <div className="sd-guide-example">
          <div className="sd-guide-example-head">
            <span>{t('settings.guide.exampleTitle')}</span>
            <span className="sd-badge sd-badge-accent">{t('settings.guide.examplePrefix')}</span>
          </div>
          <pre>{EXAMPLE}</pre>
        </div>
      </section>

      <section ref={anchor('workflows')}>
        <h4>{t('settings.guide.workflowsTitle')}</h4>
        <div className="sd-guide-workflows">
          {workflows.map((item) => (
            <div key={item.title} className="sd-guide-workflow">
              <span className={item.kind === 'key' ? 'sd-keycap' : 'sd-badge sd-badge-accent'}>{item.cap}</span>
              <div>
                <h5>{item.title}</h5>
                <p>{item.text}</p>
              </div>
            </div>
          ))}
        </div>
      </section>

      <section ref={anchor('faq')}>
        <h4>{t('settings.guide.faqTitle')}</h4>
        <dl className="sd-guide-faq">
          {faq.map((item) => (
            <div key={item.q}>
              <dt>{item.q}</dt>
              <dd>{item.a}</dd>
            </div>
          ))}
        </dl>
      </section>
    </div>
  );
}
