// Typed listeners for the backend's events: names and data types come from the generated
// contract, so a listener reads the data as the backend declares it.

import { onEvent } from './client.ts';
import type { BridgeEvents } from './generated/contract.ts';

export type BridgeEventName = keyof BridgeEvents;

/** Calls `listener` with the data of every `name` event; returns the unsubscribe function. */
export function onBridgeEvent<N extends BridgeEventName>(
  name: N,
  listener: (data: BridgeEvents[N]) => void,
): () => void {
  return onEvent(name, (event) => listener(event.data as BridgeEvents[N]));
}
