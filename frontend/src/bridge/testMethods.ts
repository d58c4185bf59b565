// Methods that only a test build of the backend registers. Kept out of methodTable so
// the app's own table matches the production backend exactly.

import { bindService, listBound, method, type BoundMethod } from './binding.ts';
import { bool, json, number } from './shape.ts';

const testService = {
  Echo: method<[value: unknown]>('value').returns(json),
  /** Resolves with true after `ms` milliseconds unless cancelled first. */
  Sleep: method<[ms: number]>('ms').returns(bool, { cancellable: true }),
  /** Rejects with `message`. */
  Fail: method<[message: string]>('message').none(),
  /** Fails unexpectedly inside the backend; the process must survive it. */
  Panic: method().none(),
  Add: method<[a: number, b: number]>('a', 'b').returns(number),
  /** Byte length of a text as the backend received it. */
  Length: method<[text: string]>('text').returns(number),
  /** Counts its calls: proves that a refused request ran nothing. */
  Touch: method().returns(number),
} as const;

export const testMethodTable = { TestService: testService } as const;

export const TestService = bindService('TestService', testService);

export const testBoundMethods: BoundMethod[] = listBound(testMethodTable);
