// The assistants a prompt can be taken to. Their chat page addresses are build settings
// (VITE_PELLORY_AI_*_URL at `vite build`) that default to each service's public chat page; a
// build that sets one to empty hides that assistant's button.

export type AssistantId = 'doubao' | 'kimi' | 'qwen' | 'deepseek' | 'chatgpt' | 'claude';

export interface Assistant {
  id: AssistantId;
  url: string;
}

export const PUBLIC_CHAT_PAGES: Readonly<Record<AssistantId, string>> = {
  doubao: 'https://www.doubao.com/chat/',
  kimi: 'https://www.kimi.com/',
  qwen: 'https://chat.qwen.ai/',
  deepseek: 'https://chat.deepseek.com/',
  chatgpt: 'https://chatgpt.com/',
  claude: 'https://claude.ai/new',
};

// Written out one by one: Vite replaces only literal import.meta.env reads. An unset variable
// is undefined (the public page); one set to empty is '' (no button).
const ADDRESSES: Record<AssistantId, string> = {
  doubao: import.meta.env.VITE_PELLORY_AI_DOUBAO_URL ?? PUBLIC_CHAT_PAGES.doubao,
  kimi: import.meta.env.VITE_PELLORY_AI_KIMI_URL ?? PUBLIC_CHAT_PAGES.kimi,
  qwen: import.meta.env.VITE_PELLORY_AI_QWEN_URL ?? PUBLIC_CHAT_PAGES.qwen,
  deepseek: import.meta.env.VITE_PELLORY_AI_DEEPSEEK_URL ?? PUBLIC_CHAT_PAGES.deepseek,
  chatgpt: import.meta.env.VITE_PELLORY_AI_CHATGPT_URL ?? PUBLIC_CHAT_PAGES.chatgpt,
  claude: import.meta.env.VITE_PELLORY_AI_CLAUDE_URL ?? PUBLIC_CHAT_PAGES.claude,
};

export const ASSISTANT_ORDER: readonly AssistantId[] = ['doubao', 'kimi', 'qwen', 'deepseek', 'chatgpt', 'claude'];

/** The assistants that have an address, in their fixed order. */
export function availableAssistants(addresses: Partial<Record<AssistantId, string | undefined>> = ADDRESSES): Assistant[] {
  return ASSISTANT_ORDER.flatMap((id) => {
    const url = addresses[id]?.trim() ?? '';
    return url ? [{ id, url }] : [];
  });
}
