// Methods that only a test build of the backend registers (generated from the test service).
// Kept out of methodTable so the app's own table matches the production backend exactly.

import { bindService, listBound, type BoundMethod } from './binding.ts';
import { testContractServices } from './generated/testContract.ts';

export const testMethodTable = testContractServices;

export const TestService = bindService('TestService', testContractServices.TestService);

export const testBoundMethods: BoundMethod[] = listBound(testMethodTable);
