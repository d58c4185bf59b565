// Declaring bound methods and turning a declaration table into typed wrappers.

import { bridgeClient, type BridgeClient, type CancellablePromise } from './client.ts';
import { methodId } from './fnv1a.ts';
import { rebuildValue, type Infer, type Shape } from './shape.ts';

type ParamNames<A extends readonly unknown[]> = { readonly [K in keyof A]: string };

export interface MethodDef<A extends readonly unknown[], R> {
  /** Parameter names in declaration order; their count is the method's argument count. */
  readonly params: ParamNames<A>;
  /** How the result is rebuilt: a shape, 'raw' for any JSON value unchanged, 'none' for nothing. */
  readonly result: Shape | 'raw' | 'none';
  /** Takes the backend's call context: cancelling the call stops its work. */
  readonly cancellable: boolean;
  // Type carriers only, never set.
  readonly _args?: A;
  readonly _result?: R;
}

interface DefOptions {
  cancellable?: boolean;
}

/**
 * `method<[connectionId: string]>('connectionId').returns(list(text))`: the tuple type
 * gives the argument types, the names give the count, the shape gives the result type.
 */
export function method<A extends readonly unknown[] = []>(...params: ParamNames<A>) {
  return {
    returns: <S extends Shape>(shape: S, options: DefOptions = {}): MethodDef<A, Infer<S>> => ({
      params,
      result: shape,
      cancellable: options.cancellable ?? false,
    }),
    /** Resolves with nothing. */
    none: (options: DefOptions = {}): MethodDef<A, void> => ({
      params,
      result: 'none',
      cancellable: options.cancellable ?? false,
    }),
    /** Any JSON value, unchanged. */
    raw: <R>(options: DefOptions = {}): MethodDef<A, R> => ({
      params,
      result: 'raw',
      cancellable: options.cancellable ?? false,
    }),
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

export function bindService<T extends ServiceTable>(
  service: string,
  table: T,
  client: () => BridgeClient = bridgeClient,
): ServiceClient<T> {
  const wrappers: Record<string, (...args: unknown[]) => CancellablePromise<unknown>> = {};
  for (const [name, def] of Object.entries(table)) {
    const id = methodId(service, name);
    const result = def.result;
    const decode =
      result === 'none'
        ? () => undefined
        : result === 'raw'
          ? (value: unknown) => value
          : (value: unknown) => rebuildValue(result, value);
    wrappers[name] = (...args: unknown[]) => client().call(id, args, decode);
  }
  return wrappers as ServiceClient<T>;
}

export function listBound(tables: Readonly<Record<string, ServiceTable>>): BoundMethod[] {
  return Object.entries(tables).flatMap(([service, table]) =>
    Object.entries(table).map(([name, def]) => ({ service, method: name, argCount: def.params.length })),
  );
}
