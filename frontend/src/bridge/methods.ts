// Typed wrappers of every bound backend method, from the generated contract. boundMethods is
// what a browser test compares with the backend's own table.

import { bindService, listBound, type BoundMethod } from './binding.ts';
import { contractServices } from './generated/contract.ts';

const { HostService: hostService, ...appServices } = contractServices;

/** Registration order of the backend: DBService, StorageService, UpdateService. */
export const methodTable = appServices;

export const DBService = bindService('DBService', methodTable.DBService);
export const StorageService = bindService('StorageService', methodTable.StorageService);
export const UpdateService = bindService('UpdateService', methodTable.UpdateService);

// The window side: implemented by the native window and by browser mode. The page reaches it
// through host() in client.ts and ui/hostServices.ts.
export const HostService = bindService('HostService', hostService);
export const hostMethodTable = { HostService: hostService } as const;

export const boundMethods: BoundMethod[] = [...listBound(methodTable), ...listBound(hostMethodTable)];
