// The assistants a prompt can be taken to. Their chat page addresses are build settings
// (VITE_PELLORY_AI_*_URL at `vite build`); an assistant without one gets no button.

export type AssistantId = 'doubao' | 'kimi' | 'qwen' | 'deepseek' | 'chatgpt' | 'claude';

export interface Assistant {
  id: AssistantId;
  url: string;
}

// Written out one by one: Vite replaces only literal import.meta.env reads.
const ADDRESSES: Record<AssistantId, string | undefined> = {
  doubao: import.meta.env.VITE_PELLORY_AI_DOUBAO_URL,
  kimi: import.meta.env.VITE_PELLORY_AI_KIMI_URL,
  qwen: import.meta.env.VITE_PELLORY_AI_QWEN_URL,
  deepseek: import.meta.env.VITE_PELLORY_AI_DEEPSEEK_URL,
  chatgpt: import.meta.env.VITE_PELLORY_AI_CHATGPT_URL,
  claude: import.meta.env.VITE_PELLORY_AI_CLAUDE_URL,
};

export const ASSISTANT_ORDER: readonly AssistantId[] = ['doubao', 'kimi', 'qwen', 'deepseek', 'chatgpt', 'claude'];

/** The assistants that have an address, in their fixed order. */
export function availableAssistants(addresses: Partial<Record<AssistantId, string | undefined>> = ADDRESSES): Assistant[] {
  return ASSISTANT_ORDER.flatMap((id) => {
    const url = addresses[id]?.trim() ?? '';
    return url ? [{ id, url }] : [];
  });
}
