// Method declarations and turning a declaration table into typed wrappers. The tables
// themselves are generated from the backend's declarations (generated/contract.ts).

import { bridgeClient, type BridgeClient, type CancellablePromise } from './client.ts';
import { methodId } from './fnv1a.ts';

type ParamNames<A extends readonly unknown[]> = { readonly [K in keyof A]: string };

export interface MethodDef<A extends readonly unknown[], R> {
  /** Parameter names in declaration order; their count is the method's argument count. */
  readonly params: ParamNames<A>;
  /** The backend answers null: the wrapper resolves with nothing. */
  readonly returnsNothing: boolean;
  /** Takes the backend's call context: cancelling the call stops its work. */
  readonly cancellable: boolean;
  // Type carriers only, never set.
  readonly _args?: A;
  readonly _result?: R;
}

interface DefOptions {
  cancellable?: boolean;
  returnsNothing?: boolean;
}

/**
 * `method<[connectionId: string], string[]>(['connectionId'])`: the tuple type gives the
 * argument types, the names give the count, R is the result as the backend sends it.
 */
export function method<A extends readonly unknown[], R>(params: ParamNames<A>, options: DefOptions = {}): MethodDef<A, R> {
  return {
    params,
    returnsNothing: options.returnsNothing ?? false,
    cancellable: options.cancellable ?? false,
  };
}

// `any` only widens the constraint so that tables with any argument tuples fit it.
// eslint-disable-next-line @typescript-eslint/no-explicit-any
type AnyMethodDef = MethodDef<any, unknown>;
export type ServiceTable = Readonly<Record<string, AnyMethodDef>>;

export type Wrapper<D> = D extends MethodDef<infer A, infer R> ? (...args: A) => CancellablePromise<R> : never;
export type ServiceClient<T extends ServiceTable> = { readonly [M in keyof T]: Wrapper<T[M]> };

export interface BoundMethod {
  service: string;
  method: string;
  argCount: number;
}

const nothing = () => undefined;

// Results are used as they arrive: records leave out their empty optional keys, and their
// types mark those keys optional, so nothing rebuilds them.
export function bindService<T extends ServiceTable>(
  service: string,
  table: T,
  client: () => BridgeClient = bridgeClient,
): ServiceClient<T> {
  const wrappers: Record<string, (...args: unknown[]) => CancellablePromise<unknown>> = {};
  for (const [name, def] of Object.entries(table)) {
    const id = methodId(service, name);
    wrappers[name] = def.returnsNothing
      ? (...args: unknown[]) => client().call(id, args, nothing)
      : (...args: unknown[]) => client().call(id, args);
  }
  return wrappers as ServiceClient<T>;
}

export function listBound(tables: Readonly<Record<string, ServiceTable>>): BoundMethod[] {
  return Object.entries(tables).flatMap(([service, table]) =>
    Object.entries(table).map(([name, def]) => ({ service, method: name, argCount: def.params.length })),
  );
}
