// Records from the backend leave out empty optional keys and may carry null for
// empty lists and maps. Each record is described once by a shape; rebuild() turns
// whatever arrived into a value of the declared type, and the TypeScript type of
// the record is derived from the same shape so the two cannot drift apart.

export type JsonValue = string | number | boolean | null | JsonValue[] | { [key: string]: JsonValue };

export interface TextShape {
  readonly kind: 'text';
}
export interface NumberShape {
  readonly kind: 'number';
}
export interface BoolShape {
  readonly kind: 'bool';
}
/** Any JSON value, passed through unchanged (a missing one becomes null). */
export interface JsonShape {
  readonly kind: 'json';
}
export interface ListShape<E extends Shape = Shape> {
  readonly kind: 'list';
  readonly of: E;
}
export interface MapShape<E extends Shape = Shape> {
  readonly kind: 'map';
  readonly of: E;
}
export interface OptionalField<S extends Shape = Shape> {
  readonly kind: 'optional';
  readonly shape: S;
}
export type FieldSpec = Shape | OptionalField;
export type Fields = Readonly<Record<string, FieldSpec>>;
export interface RecordShape<F extends Fields = Fields> {
  readonly kind: 'record';
  readonly fields: F;
}

export type Shape = TextShape | NumberShape | BoolShape | JsonShape | ListShape | MapShape | RecordShape;

export const text: TextShape = { kind: 'text' };
export const number: NumberShape = { kind: 'number' };
export const bool: BoolShape = { kind: 'bool' };
export const json: JsonShape = { kind: 'json' };
export const list = <E extends Shape>(of: E): ListShape<E> => ({ kind: 'list', of });
export const map = <E extends Shape>(of: E): MapShape<E> => ({ kind: 'map', of });
export const optional = <S extends Shape>(shape: S): OptionalField<S> => ({ kind: 'optional', shape });
export const record = <F extends Fields>(fields: F): RecordShape<F> => ({ kind: 'record', fields });

type RequiredKeys<F extends Fields> = { [K in keyof F]: F[K] extends OptionalField ? never : K }[keyof F];
type OptionalKeys<F extends Fields> = { [K in keyof F]: F[K] extends OptionalField ? K : never }[keyof F];
type InferField<S> = S extends OptionalField<infer Inner> ? Infer<Inner> : Infer<S>;
type InferRecord<F extends Fields> = { [K in RequiredKeys<F>]: InferField<F[K]> } & {
  [K in OptionalKeys<F>]?: InferField<F[K]>;
};

export type Infer<S> = S extends TextShape
  ? string
  : S extends NumberShape
    ? number
    : S extends BoolShape
      ? boolean
      : S extends JsonShape
        ? JsonValue
        : S extends ListShape<infer E>
          ? Infer<E>[]
          : S extends MapShape<infer E>
            ? Record<string, Infer<E>>
            : S extends RecordShape<infer F>
              ? InferRecord<F>
              : never;

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

// A value of the wrong JSON type is treated like a missing one, so callers can rely
// on the declared type without checking again.
export function rebuildValue(shape: Shape, value: unknown): unknown {
  switch (shape.kind) {
    case 'text':
      return typeof value === 'string' ? value : '';
    case 'number':
      return typeof value === 'number' ? value : 0;
    case 'bool':
      return typeof value === 'boolean' ? value : false;
    case 'json':
      return value === undefined ? null : value;
    case 'list':
      return Array.isArray(value) ? value.map((item) => rebuildValue(shape.of, item)) : [];
    case 'map': {
      const out: Record<string, unknown> = {};
      if (isPlainObject(value)) {
        for (const [key, item] of Object.entries(value)) out[key] = rebuildValue(shape.of, item);
      }
      return out;
    }
    case 'record': {
      const source = isPlainObject(value) ? value : {};
      const out: Record<string, unknown> = {};
      for (const [key, spec] of Object.entries(shape.fields)) {
        const present = Object.hasOwn(source, key) && source[key] !== undefined;
        if (spec.kind === 'optional') {
          if (present) out[key] = rebuildValue(spec.shape, source[key]);
        } else {
          out[key] = rebuildValue(spec, present ? source[key] : undefined);
        }
      }
      return out;
    }
  }
}

export function rebuild<S extends Shape>(shape: S, value: unknown): Infer<S> {
  return rebuildValue(shape, value) as Infer<S>;
}
