export * from './client.ts';
export * from './records.ts';
export * from './events.ts';
export { DBService, StorageService, UpdateService, boundMethods, methodTable } from './methods.ts';
export { fnv1a32, methodId, qualifiedName } from './fnv1a.ts';
export type { BoundMethod, MethodDef, ServiceClient } from './binding.ts';
