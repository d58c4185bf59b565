// Where the views of other parts plug into the workspace: toolbar commands, the sidebar
// and the content of each tab type. A button whose command nobody provides is disabled.

import type { ComponentType } from 'react';
import { create } from 'zustand';
import type { WorkspaceTab, WorkspaceTabType } from './workspaceTab.ts';

export type WorkspaceCommand =
  | 'search'
  | 'history'
  | 'copyForAi'
  | 'importDatabase'
  | 'exportDatabase'
  | 'run'
  | 'stop'
  | 'jumpToColumn'
  | 'locateInSidebar';

export type CommandHandler = (projectId: string, tab: WorkspaceTab | null) => void;

export interface TabContentProps {
  projectId: string;
  tab: WorkspaceTab;
}

interface SlotsState {
  commands: Partial<Record<WorkspaceCommand, CommandHandler>>;
  sidebar: ComponentType<{ projectId: string }> | null;
  tabContent: Partial<Record<WorkspaceTabType, ComponentType<TabContentProps>>>;
}

export const useWorkspaceSlots = create<SlotsState>(() => ({ commands: {}, sidebar: null, tabContent: {} }));

export function provideCommand(name: WorkspaceCommand, handler: CommandHandler): () => void {
  useWorkspaceSlots.setState((state) => ({ commands: { ...state.commands, [name]: handler } }));
  return () =>
    useWorkspaceSlots.setState((state) => {
      if (state.commands[name] !== handler) return state;
      const { [name]: _removed, ...rest } = state.commands;
      return { commands: rest };
    });
}

export function provideSidebar(component: ComponentType<{ projectId: string }>): void {
  useWorkspaceSlots.setState({ sidebar: component });
}

export function provideTabContent(type: WorkspaceTabType, component: ComponentType<TabContentProps>): void {
  useWorkspaceSlots.setState((state) => ({ tabContent: { ...state.tabContent, [type]: component } }));
}

export function runCommand(name: WorkspaceCommand, projectId: string, tab: WorkspaceTab | null): void {
  useWorkspaceSlots.getState().commands[name]?.(projectId, tab);
}
