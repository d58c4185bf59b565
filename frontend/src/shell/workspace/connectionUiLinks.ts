// What the root store asks of the connections pane and its dialog.

export interface ConnectionUiLinks {
  setDialogError(text: string): void;
  closeDialog(): void;
  forgetCachedDatabase(connId: string, db: string): void;
  expandInTree(connId: string): void;
}

export const connectionUi: ConnectionUiLinks = {
  setDialogError: () => {},
  closeDialog: () => {},
  forgetCachedDatabase: () => {},
  expandInTree: () => {},
};
