// Stores that belong to one project, created on first use and kept until dropped, so
// that switching project tabs loses nothing.

import { useStore } from 'zustand';
import { createStore, type StateCreator, type StoreApi } from 'zustand/vanilla';

export interface ProjectStoreRegistry<T> {
  get(projectId: string): StoreApi<T>;
  has(projectId: string): boolean;
  drop(projectId: string): void;
  /** React binding: the selected slice of one project's store. */
  use<U>(projectId: string, selector: (state: T) => U): U;
}

export function createProjectStoreRegistry<T>(creator: (projectId: string) => StateCreator<T>): ProjectStoreRegistry<T> {
  const stores = new Map<string, StoreApi<T>>();
  const get = (projectId: string) => {
    let store = stores.get(projectId);
    if (!store) {
      store = createStore<T>()(creator(projectId));
      stores.set(projectId, store);
    }
    return store;
  };
  return {
    get,
    has: (projectId) => stores.has(projectId),
    drop: (projectId) => {
      stores.delete(projectId);
    },
    use: (projectId, selector) => useStore(get(projectId), selector),
  };
}
